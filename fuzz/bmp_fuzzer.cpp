// Feeds arbitrary bytes through Inspect (InspectIcon for icons and cursors)
// and DecodeRows, and reads every output pixel so that memory the decoder
// left unwritten would show up under the sanitizers. Straight alpha must
// give the colours that premultiplied give the premultiplied picture. The
// same picture must come out decoded in bands on several threads, copied
// out of the file in the smallest reads, a range of rows at a time, and
// from a file that turns out shorter than it said, as the file cut there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/bmp/bitmap_pixels.h"

namespace {

// Copies each read out, as from a large file, up to `end`: where a file
// that shrank after it was measured now ends.
class CopyingSource final : public bmp::ByteSource {
 public:
  CopyingSource(std::span<const std::uint8_t> file, std::size_t end) : file_(file), end_(end) {}
  std::size_t size() const noexcept override { return file_.size(); }
  std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t> scratch) const override {
    if (scratch.empty()) std::abort();
    if (offset >= end_) return {};
    const std::size_t n = std::min(scratch.size(), end_ - offset);
    std::memcpy(scratch.data(), file_.data() + offset, n);
    return scratch.first(n);
  }

 private:
  std::span<const std::uint8_t> file_;
  std::size_t end_;
};

constexpr std::uint32_t kMarker = 0xDEADBEEF;

struct Rows {
  std::vector<std::uint32_t> pixels;
  bool opaque = false;
};

// Rows [first, first + count) into a target of `count` rows, marked where
// nothing is to be written.
Rows Decode(const bmp::ByteSource& source, const bmp::Layout& layout, int first, int count,
            bmp::DecodeOptions options) {
  Rows rows;
  rows.pixels.assign(static_cast<std::size_t>(layout.width) * count, options.target_is_zeroed ? 0 : kMarker);
  const bmp::Outcome out = bmp::DecodeRows(source, layout, first, count,
                                           {rows.pixels.data(), static_cast<std::size_t>(layout.width)}, options);
  if (out.error != bmp::Error::kNone) std::abort();
  rows.opaque = out.opaque;
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small enough to keep each run fast, large enough for every code path.
  constexpr std::size_t kLimit = 2u << 20;
  const std::span<const std::uint8_t> file(data, size);
  const bmp::MemorySource in_place(file);
  // Bitmap files, and icons and cursors (which start with a zero byte),
  // whose image is a bitmap with a mask.
  const auto inspect = size > 0 && data[0] == 0 ? &bmp::InspectIcon : &bmp::Inspect;
  const bmp::Inspection in = inspect(in_place, kLimit);
  if (in.error != bmp::Error::kNone) return 0;
  const bmp::Layout& layout = in.layout;
  if (layout.encoding == bmp::Encoding::kEmbeddedJpeg || layout.encoding == bmp::Encoding::kEmbeddedPng) {
    if (layout.embedded_offset + layout.embedded_size > size) std::abort();
    return 0;
  }
  if (layout.icc_size > 0 && layout.icc_offset + layout.icc_size > size) std::abort();

  const Rows whole = Decode(in_place, layout, 0, layout.height, {});
  bool opaque = true;
  for (std::uint32_t pixel : whole.pixels) {
    // Premultiplied: no colour channel may exceed alpha.
    const std::uint32_t alpha = pixel >> 24;
    if (((pixel >> 16) & 255) > alpha || ((pixel >> 8) & 255) > alpha || (pixel & 255) > alpha) std::abort();
    opaque &= alpha == 255;
  }
  if (whole.opaque && !opaque) std::abort();

  // Straight alpha: the same picture, its colours as stored, which
  // premultiplied give exactly the premultiplied decode.
  bmp::DecodeOptions straight;
  straight.alpha = bmp::AlphaForm::kStraight;
  const Rows colours = Decode(in_place, layout, 0, layout.height, straight);
  if (colours.opaque != whole.opaque) std::abort();
  for (std::size_t i = 0; i < colours.pixels.size(); ++i) {
    const std::uint32_t pixel = colours.pixels[i], alpha = pixel >> 24;
    if (bmp::detail::Premultiplied((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255, alpha) != whole.pixels[i])
      std::abort();
  }

  // Bands side by side, on a marked target reading the file in place and on
  // a zeroed one copying it out in the smallest reads, paint exactly what
  // one thread paints.
  const CopyingSource copied(file, size);
  bmp::DecodeOptions banded;
  banded.threads = 3;
  banded.bytes_per_band = 1;  // as many bands as threads, however small the picture
  if (size % 2 == 1) {
    for (bool zeroed : {false, true}) {
      banded.target_is_zeroed = zeroed;
      banded.bytes_per_read = zeroed ? 1 : banded.bytes_per_read;
      const Rows again =
          Decode(zeroed ? static_cast<const bmp::ByteSource&>(copied) : in_place, layout, 0, layout.height, banded);
      if (again.pixels != whole.pixels || again.opaque != whole.opaque) std::abort();
    }
  }

  // A range of rows picked from the input, partly outside the picture at
  // times: the rows inside are the whole picture's, those outside untouched.
  const int first = static_cast<int>(size % (static_cast<std::size_t>(layout.height) + 2)) - 1;
  const int count = static_cast<int>((size / 3) % (static_cast<std::size_t>(layout.height) + 2));
  banded.target_is_zeroed = false;
  banded.bytes_per_read = 1;
  const Rows range = Decode(size % 4 < 2 ? in_place : static_cast<const bmp::ByteSource&>(copied), layout, first, count,
                            size % 3 == 0 ? banded : bmp::DecodeOptions{});
  for (int i = 0; i < count; ++i) {
    const int y = first + i;
    const auto row = range.pixels.begin() + static_cast<std::ptrdiff_t>(i) * layout.width;
    if (y < 0 || y >= layout.height) {
      if (std::any_of(row, row + layout.width, [](std::uint32_t pixel) { return pixel != kMarker; })) std::abort();
    } else if (!std::equal(row, row + layout.width,
                           whole.pixels.begin() + static_cast<std::ptrdiff_t>(y) * layout.width)) {
      std::abort();
    }
  }

  // A read that comes back short is the end of the file: inspected and
  // decoded through it, a file that shrank reads as the file cut there.
  if (size % 5 == 0 && size > layout.pixel_offset + 1) {
    const std::size_t end = layout.pixel_offset + 1 + (size / 5) % (size - layout.pixel_offset - 1);
    const bmp::MemorySource cut(file.first(end));
    const CopyingSource shrunk(file, end);
    const bmp::Inspection cut_in = inspect(cut, kLimit), shrunk_in = inspect(shrunk, kLimit);
    if ((cut_in.error == bmp::Error::kNone) != (shrunk_in.error == bmp::Error::kNone)) std::abort();
    if (cut_in.error != bmp::Error::kNone) return 0;
    const Rows expected = Decode(cut, cut_in.layout, 0, layout.height, {});
    const Rows got = Decode(shrunk, shrunk_in.layout, 0, layout.height, banded);
    if (got.pixels != expected.pixels || got.opaque != expected.opaque) std::abort();
  }
  return 0;
}
