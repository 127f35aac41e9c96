// Output pixels: 0xAARRGGBB in native order, alpha premultiplied or straight.
#pragma once

#include <cstdint>

namespace bmp::detail {

constexpr std::uint32_t kTransparent = 0;

constexpr std::uint32_t Opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept {
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// round(c * a / 255), exact for 8-bit c and a: the half goes in before
// the division by 255 is approximated, not after, or 24 pairs come out a
// level low.
constexpr std::uint32_t MulAlpha(std::uint32_t c, std::uint32_t a) noexcept {
  const std::uint32_t t = c * a + 128;
  return (t + (t >> 8)) >> 8;
}

constexpr std::uint32_t Premultiplied(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) noexcept {
  if (a == 255) return Opaque(r, g, b);
  return (a << 24) | (MulAlpha(r, a) << 16) | (MulAlpha(g, a) << 8) | MulAlpha(b, a);
}

constexpr std::uint32_t Straight(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) noexcept {
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// An n-bit channel value as 8 bits: round(v * 255 / (2^n - 1)). The
// denominator is odd, so there are no ties to break.
constexpr std::uint32_t ScaleTo8(std::uint64_t v, int bits) noexcept {
  if (bits == 8) return static_cast<std::uint32_t>(v);
  const std::uint64_t max = (bits >= 64) ? ~0ull : ((1ull << bits) - 1);
  return static_cast<std::uint32_t>((v * 510 + max) / (2 * max));
}

}  // namespace bmp::detail
