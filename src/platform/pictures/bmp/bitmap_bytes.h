// Little-endian field readers and the checked arithmetic the header checks
// rely on. Callers have already made sure the bytes are inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bmp::detail {

inline std::uint16_t Le16(const std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

inline std::uint32_t Le32(const std::uint8_t* p) noexcept {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t Le32Signed(const std::uint8_t* p) noexcept { return static_cast<std::int32_t>(Le32(p)); }

// a + b <= limit, without wrapping.
inline bool FitsWithin(std::size_t a, std::size_t b, std::size_t limit) noexcept {
  return a <= limit && b <= limit - a;
}

inline std::optional<std::size_t> CheckedMul(std::size_t a, std::size_t b) noexcept {
  std::size_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

}  // namespace bmp::detail
