/*
 * Works out the picture memory limit in bytes, reading the environment variable anew on each call.
 */
#include "platform/pictures/internal/picture_limit.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace forms {

std::size_t PictureMemoryLimit() {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kDefaultMiB = 1024;
  // Beyond this the product with kMiB would wrap.
  constexpr std::size_t kMaxMiB = std::size_t{1} << 40;
  std::size_t mib = kDefaultMiB;
  if (const char* text = std::getenv("PIXMORA_PICTURE_MEMORY_MB")) {
    std::size_t value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    // Only a whole positive number counts: 512 gives 536870912 bytes, while 512MB, 0 or an
    // overflowing number leaves the default.
    if (ec == std::errc() && ptr == end && value > 0) mib = value < kMaxMiB ? value : kMaxMiB;
  }
  return mib * kMiB;
}

}  // namespace forms
