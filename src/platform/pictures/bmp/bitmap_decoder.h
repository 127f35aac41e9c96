// Our own reader of Windows and OS/2 bitmap files. Standard C++ only, so it
// can be fuzzed and benchmarked on its own.
//
// Validate, then allocate, then decode: `Inspect` reads and checks every
// header field, the palette and the masks before the caller allocates any
// pixel memory; `Decode` then writes every pixel of the caller's buffer
// exactly once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace bmp {

// The one error vocabulary of the decoder.
enum class Error {
  kNone,
  kNotBitmap,    // does not start like a bitmap file
  kDamaged,      // a bitmap, but its headers, palette or masks are broken
  kUnsupported,  // a well-formed bitmap in a variant we do not read
  kTooLarge,     // the decoded picture would exceed the caller's limit
};

// A short English phrase for tools and logs.
const char* ErrorMessage(Error error) noexcept;

// How the pixels are stored, as the headers declare it.
enum class Encoding {
  kIndexed,   // 1, 2, 4 or 8 bits through the palette
  kMasked16,  // 16 bits, any masks (5-5-5 by default)
  kBgr24,     // 24 bits, blue green red
  kBgrx32,    // 32 bits, 8-bit masks at the usual places, no alpha
  kBgra32,    // 32 bits, 8-bit masks at the usual places, with alpha
  kMasked32,  // 32 bits, any other contiguous masks
  kBgra64,    // 64 bits, signed 2.13 fixed point, linear light
  kRle8,
  kRle4,
  kRle24,      // OS/2
  kHuffman1d,  // OS/2, CCITT modified Huffman, one bit per pixel
  kEmbeddedJpeg,
  kEmbeddedPng,
};

struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;  // of the lowest set bit
  int bits = 0;   // 0 when the channel is absent
};

// Everything `Decode` needs, checked. The output is `width` x `height`
// pixels of 32 bits, 0xAARRGGBB in native order with premultiplied alpha
// (opaque pixels have alpha 0xFF), top row first.
struct Layout {
  int width = 0;
  int height = 0;
  bool top_down = false;
  Encoding encoding = Encoding::kIndexed;
  int bits_per_pixel = 0;
  // True when some pixel may come out less than opaque; an opaque picture
  // can still report false from `Decode` only if this is true.
  bool may_have_alpha = false;

  std::size_t pixel_offset = 0;  // where the pixel data starts in the file
  std::size_t row_bytes = 0;     // stride of uncompressed rows, padding included
  std::size_t output_bytes = 0;  // width * height * 4

  // Embedded JPEG or PNG stream: the whole of it, for the caller's reader.
  std::size_t embedded_offset = 0;
  std::size_t embedded_size = 0;

  // An ICC profile embedded in a V5 header (size 0 when there is none).
  std::size_t icc_offset = 0;
  std::size_t icc_size = 0;

  // Palette already in output form; entries past the file's palette are
  // opaque black, so every index maps to something.
  std::array<std::uint32_t, 256> palette{};
  int palette_entries = 0;  // as read from the file
  ChannelMask red, green, blue, alpha;
};

struct Inspection {
  Error error = Error::kNone;
  Layout layout;
};

// Checks the headers of `file` and says how large the picture is. A picture
// whose output would exceed `max_output_bytes` gives kTooLarge.
Inspection Inspect(std::span<const std::uint8_t> file, std::size_t max_output_bytes);

struct Target {
  std::uint32_t* pixels = nullptr;  // at least height rows
  std::size_t stride = 0;           // in pixels, >= width
};

struct DecodeOptions {
  // Upper bound on worker threads for large uncompressed and run-length
  // encoded pictures; 0 or 1 decodes on the calling thread.
  unsigned threads = 1;
  // The least output a band of rows is given: below this a thread costs
  // more than it saves. Smaller values serve tests of the bands.
  std::size_t bytes_per_band = std::size_t{4} << 20;
  // Called, possibly from worker threads, with ranges of the file that will
  // not be read again, so a mapped file can be dropped from memory as the
  // decode moves through it. May be empty.
  std::function<void(std::size_t offset, std::size_t size)> release_source;
  // When set, uncompressed rows are copied out through this a piece at a
  // time instead of read from the span in place, so a caller whose span is a
  // mapping never faults the pixel data into the process. It copies the
  // file's bytes from `offset` into `into` and says how many it copied; fewer
  // than asked means the file ends there. Called from worker threads.
  std::function<std::size_t(std::size_t offset, std::span<std::uint8_t> into)> read_source;
  // The target is already all zero (fresh anonymous memory), so pixels that
  // come out transparent need not be written: a small file declaring a large
  // picture then touches no more memory than it paints.
  bool target_is_zeroed = false;
};

struct Outcome {
  Error error = Error::kNone;
  bool opaque = true;  // every pixel came out with alpha 0xFF
};

// Writes every pixel of `target` from `file`, whose `layout` came from
// `Inspect` on the same bytes. Pixel data cut short leaves the missing
// pixels transparent; it is not an error. Embedded streams are the caller's.
Outcome Decode(std::span<const std::uint8_t> file, const Layout& layout, const Target& target,
               const DecodeOptions& options = {});

}  // namespace bmp
