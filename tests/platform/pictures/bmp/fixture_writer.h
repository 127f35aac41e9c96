// Builds bitmap files byte by byte for the tests, the fuzzer's seeds and the
// benchmarks. It knows the file layout, never the decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmp_test {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Every field of the file and info headers that the cases vary.
struct BitmapHeaders {
  std::uint32_t header_size = 40;  // 12 for OS/2 1.x
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  std::uint16_t bits_per_pixel = 24;
  std::uint32_t compression = 0;
  std::uint32_t size_image = 0;
  std::uint32_t clr_used = 0;
  // Written into the header when it is large enough (52 and up, 56 and up
  // for alpha), else after a 40-byte header as `extra_masks` says.
  std::uint32_t masks[4] = {0, 0, 0, 0};
  int extra_masks = 0;  // masks written after a 40-byte header: 0, 3 or 4
  std::vector<Rgba> palette;
  std::int64_t off_bits = -1;  // -1: right after the palette
  std::uint32_t cs_type = 0;   // V4 and V5
  Bytes profile;               // V5: placed after the pixels
};

// header + masks + palette + pixels (+ profile), with bfSize and bfOffBits.
Bytes AssembleBitmap(const BitmapHeaders& headers, const Bytes& pixels);

// An icon file of one image, `image` (a bitmap without its file header, or
// a PNG stream) of `width` x `height` (up to 256) as its directory says.
Bytes IconOf(const Bytes& image, int width, int height);

// An icon's image stored as a bitmap: the info header, its height twice the
// picture's as icons store it, the palette, the colour rows `pixels` and
// then the 1-bit mask rows `mask`, both bottom row first.
Bytes IconBitmap(BitmapHeaders headers, const Bytes& pixels, const Bytes& mask);

// A PNG stream declaring `width` x `height` pixels of 8-bit RGBA, whose
// pixel data holds none of them.
Bytes PngDeclaring(std::uint32_t width, std::uint32_t height);

void Put16(Bytes& b, std::uint32_t v);
void Put32(Bytes& b, std::uint32_t v);

// The stride of uncompressed rows, padded to four bytes.
std::size_t RowBytes(int width, int bits_per_pixel);

// Writes `bytes` to `path`; throws on failure.
void WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace bmp_test
