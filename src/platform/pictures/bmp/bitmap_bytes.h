// Little-endian field readers and the checked arithmetic the header checks
// rely on. Callers have already made sure the bytes are inside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace bmp::detail {

inline std::uint16_t Le16(const std::uint8_t* bytes) noexcept {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t Le32(const std::uint8_t* bytes) noexcept {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

inline std::int32_t Le32Signed(const std::uint8_t* bytes) noexcept { return static_cast<std::int32_t>(Le32(bytes)); }

// a + b <= limit, without wrapping.
inline bool FitsWithin(std::size_t a, std::size_t b, std::size_t limit) noexcept {
  return a <= limit && b <= limit - a;
}

inline std::optional<std::size_t> CheckedMul(std::size_t a, std::size_t b) noexcept {
  std::size_t product;
  if (__builtin_mul_overflow(a, b, &product)) return std::nullopt;
  return product;
}

}  // namespace bmp::detail
