// Our own reader of Windows and OS/2 bitmap files. Standard C++ only, so it
// can be fuzzed and benchmarked on its own.
//
// Validate, then allocate, then decode: `Inspect` reads and checks every
// header field, the palette and the masks before the caller allocates any
// pixel memory; `DecodeRows` then writes every pixel of the rows asked for
// exactly once. The whole picture, its bands on worker threads and a
// reduction that takes a band at a time all decode rows the same way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bitmap_source.h"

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

// Whether every stored row of `encoding` decodes on its own and lies where
// its number says, so that any range of rows can be read without the rest.
// A compressed stream tells where its rows lie only as it is read; an
// embedded stream is no rows of ours at all.
bool RowsAreIndependent(Encoding encoding) noexcept;

struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;  // of the lowest set bit
  int bits = 0;   // 0 when the channel is absent
};

// Everything `DecodeRows` needs, checked. The output is `width` x `height`
// pixels of 32 bits, 0xAARRGGBB in native order with premultiplied alpha
// unless the decode asks for straight alpha (opaque pixels have alpha 0xFF
// either way), top row first.
struct Layout {
  int width = 0;
  int height = 0;
  bool top_down = false;
  Encoding encoding = Encoding::kIndexed;
  int bits_per_pixel = 0;
  // True when some pixel may come out less than opaque; an opaque picture
  // can still report false from `DecodeRows` only if this is true.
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

  // The 1-bit mask of an icon's image, whose set bits make pixels
  // transparent: rows of `mask_row_bytes` from `mask_offset`, stored in the
  // order of the pixel rows (0 bytes when the image has none to apply).
  std::size_t mask_offset = 0;
  std::size_t mask_row_bytes = 0;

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

// Checks the headers of the file `source` reads and says how large the
// picture is. Reads the first few kilobytes at most. A picture whose output
// would exceed `max_output_bytes` gives kTooLarge.
Inspection Inspect(const ByteSource& source, std::size_t max_output_bytes);

// Checks an image as icon and cursor files store it, at `offset` of the
// file `source` reads: a bitmap without a file header, uncompressed, whose
// info header gives twice the picture's height, its pixels followed by a
// 1-bit mask. The mask is applied to every bit count but 32; a 32-bit image
// has its alpha channel instead, unless every alpha byte is zero. Reads the
// headers and, for 32 bits, the pixels' alpha bytes.
Inspection InspectIconImage(const ByteSource& source, std::size_t offset, std::size_t max_output_bytes);

// Checks an icon or cursor file and the image it shows, the first of its
// directory. An image stored as PNG comes as kEmbeddedPng, the stream
// located, its sides as the directory gives them; kNotBitmap when the file
// does not start like an icon or a cursor.
Inspection InspectIcon(const ByteSource& source, std::size_t max_output_bytes);

// Where decoded rows go: the first row asked for at `pixels`, each next one
// `stride` pixels on.
struct Target {
  std::uint32_t* pixels = nullptr;  // at least as many rows as are decoded
  std::size_t stride = 0;           // in pixels, >= width
};

// How pixels that are less than opaque hold their colour.
enum class AlphaForm {
  kPremultiplied,  // ready to paint and to average
  kStraight,       // the colour the file stores, exactly: for tools that write it out
};

namespace detail {
class SourceWindow;
struct DropWindow {
  void operator()(SourceWindow* window) const noexcept;
};
}  // namespace detail

// Where the decode of a compressed stream stopped: the next decode of the
// picture, of the rows that follow in the file's order, goes on from there
// instead of following the stream again from its start, so that reading a
// picture a band at a time reads its stream once. Hand a fresh one to the
// first decode and the same one to every next, of the same file; a decode
// of any other rows follows the stream from its start as without it.
struct StreamPlace {
  static constexpr std::size_t kEnded = SIZE_MAX;

  int next_row = -1;       // the stored row a decode must start at to go on from here
  std::size_t offset = 0;  // of the next operation, in bits for Huffman codes; kEnded: the stream ended
  int x = 0, y = 0;        // where that operation paints, in stored rows
  // What was read of the stream and not yet decoded: every byte is read once.
  std::unique_ptr<detail::SourceWindow, detail::DropWindow> window;

  void Set(int next, std::size_t at, int to_x, int to_y) {
    next_row = next;
    offset = at;
    x = to_x;
    y = to_y;
  }
};

struct DecodeOptions {
  AlphaForm alpha = AlphaForm::kPremultiplied;
  // Upper bound on worker threads for large uncompressed and run-length
  // encoded pictures; 0 or 1 decodes on the calling thread.
  unsigned threads = 1;
  // The least output a band of rows is given: below this a thread costs
  // more than it saves. Smaller values serve tests of the bands.
  std::size_t bytes_per_band = std::size_t{4} << 20;
  // How much each band asks its source for at once, and so the most of a
  // copied file it holds (never less than one stored row, or one
  // run-length operation). Smaller values serve tests of reads that end
  // inside a row, a run or a code.
  std::size_t bytes_per_read = std::size_t{256} << 10;
  // The target is already all zero (fresh anonymous memory), so pixels that
  // come out transparent need not be written: a small file declaring a large
  // picture then touches no more memory than it paints.
  bool target_is_zeroed = false;
  // Where a compressed stream goes on from, and is left for the next
  // decode (when given): such a decode runs on the calling thread only.
  StreamPlace* place = nullptr;
};

struct Outcome {
  Error error = Error::kNone;
  bool opaque = true;  // every pixel decoded came out with alpha 0xFF
};

// Decodes rows [first_row, first_row + row_count) of the picture, counted
// from the top, into `target`, from the file `source` reads and whose
// `layout` came from `Inspect`: target row i is picture row first_row + i,
// exactly as a decode of the whole picture gives it, and target rows
// outside the picture are left alone.
// Pixel data cut short, by the file or by a read that comes back short,
// leaves the missing pixels transparent; it is not an error. Embedded
// streams are the caller's.
Outcome DecodeRows(const ByteSource& source, const Layout& layout, int first_row, int row_count, const Target& target,
                   const DecodeOptions& options = {});

}  // namespace bmp
