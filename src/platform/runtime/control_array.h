// A control array: members share one handler that is told the member's Index.
#pragma once

#include <array>
#include <cstddef>

#include "platform/runtime/errors.h"
#include "platform/runtime/values.h"

namespace forms {

template <class C, std::size_t N>
class ControlArray {
 public:
  C& operator()(Integer index) { return items_.at(checked(index)); }
  const C& operator()(Integer index) const { return items_.at(checked(index)); }
  static constexpr std::size_t size() { return N; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }

 private:
  static std::size_t checked(Integer index) {
    if (index.value() < 0 || static_cast<std::size_t>(index.value()) >= N) Raise(kErrNoSuchElement);
    return static_cast<std::size_t>(index.value());
  }
  std::array<C, N> items_{};
};

}  // namespace forms
