#include "platform/runtime/values.h"

#include <cmath>

#include "platform/runtime/errors.h"

namespace forms {

Integer::Integer(long long v) {
  if (v < -32768 || v > 32767) Raise(kErrOverflow);
  v_ = static_cast<std::int16_t>(v);
}

Integer CInt(double v) {
  // nearbyint rounds half to even in the default rounding mode, as CInt does.
  if (!std::isfinite(v)) Raise(kErrOverflow);
  const double r = std::nearbyint(v);
  if (r < -32768.0 || r > 32767.0) Raise(kErrOverflow);
  return Integer(static_cast<long long>(r));
}

Long CLng(double v) {
  if (!std::isfinite(v)) Raise(kErrOverflow);
  const double r = std::nearbyint(v);
  if (r < -2147483648.0 || r > 2147483647.0) Raise(kErrOverflow);
  return static_cast<Long>(r);
}

}  // namespace forms
