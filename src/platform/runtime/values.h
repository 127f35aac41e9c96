// Values of the forms run time: single-precision twips, and the 16-bit
// `Integer` whose arithmetic raises the overflow error (6) outside
// -32768..32767 instead of wrapping.
#pragma once

#include <compare>
#include <cstdint>

namespace forms {

using Single = float;  // positions and sizes, in twips
using Long = std::int32_t;

class Integer {
 public:
  constexpr Integer() noexcept = default;
  // Implicit, so literals read naturally (`Cancel = 0`); out of range raises 6.
  Integer(long long v);  // NOLINT(google-explicit-constructor)

  constexpr std::int16_t value() const noexcept { return v_; }
  explicit constexpr operator int() const noexcept { return v_; }

  friend Integer operator+(Integer a, Integer b) { return Integer(static_cast<long long>(a.v_) + b.v_); }
  friend Integer operator-(Integer a, Integer b) { return Integer(static_cast<long long>(a.v_) - b.v_); }
  friend Integer operator*(Integer a, Integer b) { return Integer(static_cast<long long>(a.v_) * b.v_); }
  Integer operator-() const { return Integer(-static_cast<long long>(v_)); }
  friend constexpr bool operator==(Integer a, Integer b) noexcept { return a.v_ == b.v_; }
  friend constexpr std::strong_ordering operator<=>(Integer a, Integer b) noexcept { return a.v_ <=> b.v_; }

 private:
  std::int16_t v_ = 0;
};

// CInt: rounds half to even (82.5 -> 82, 83.5 -> 84); out of range raises 6.
Integer CInt(double v);
// CLng: the same rounding to a 32-bit Long; out of range raises 6.
Long CLng(double v);

// Boolean of the run time, for the few functions that return one: True = -1.
using Boolean = std::int16_t;
inline constexpr Boolean True = -1;
inline constexpr Boolean False = 0;

}  // namespace forms
