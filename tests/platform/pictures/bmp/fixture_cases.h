// The table of bitmap cases: each a small file built from a source pattern,
// with the pixels a correct reader must give computed from that pattern.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "fixture_writer.h"

namespace bmp_test {

enum class Expect { kPicture, kNotBitmap, kDamaged, kUnsupported, kTooLarge };

struct FixtureCase {
  std::string name;
  Bytes file;
  Expect expect = Expect::kPicture;
  int width = 0, height = 0;
  // 0xAARRGGBB, premultiplied, top row first.
  std::vector<std::uint32_t> pixels;
  // The same with straight alpha: the colours the file stores.
  std::vector<std::uint32_t> straight;
  bool opaque = true;
  // Qt's own reader gives the same pixels (used by the differential test).
  bool qt_agrees = false;
};

std::vector<FixtureCase> AllCases();

// A case of a file that is no picture, for the reason `expect` gives.
FixtureCase Failure(std::string name, Expect expect, Bytes file);

// Test output names a case, not its bytes.
inline void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

// round(c * a / 255) per channel, the output form of a straight colour.
std::uint32_t Premultiply(Rgba c);

// 0xAARRGGBB of a straight colour as it is.
std::uint32_t Straight(Rgba c);

}  // namespace bmp_test
