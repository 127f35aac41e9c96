// Run-length encoded pixels: Windows RLE8 and RLE4, and OS/2 RLE24.
//
// Rows not at the start of the stream, and a large picture painted in bands
// side by side, need a first pass that follows the stream's positions
// without painting to find the operation each band of rows starts at; then
// every band replays its part of the stream. One walk serves both passes,
// so they cannot disagree on where a pixel goes.
#include <climits>
#include <cstddef>
#include <vector>

#include "bitmap_bands.h"
#include "bitmap_compressed.h"
#include "bitmap_pixels.h"
#include "bitmap_stream_cursor.h"
#include "bitmap_window.h"

namespace bmp::detail {
namespace {

// The longest operation: a literal run of 255 RLE24 pixels, its two-byte
// head and its padding. A window holding this much holds any operation.
constexpr std::size_t kLongestOp = 2 + 255 * 3 + 1;

constexpr std::size_t kNoOp = StreamPlace::kEnded;

std::uint32_t Bgr(const std::uint8_t* bytes) { return Opaque(bytes[2], bytes[1], bytes[0]); }

// Follows the stream from `offset` until `out` is done or the stream ends.
// `at_op(offset, out)` comes before each operation; it stops the walk by
// returning false. Gives the offset of the operation it stopped before, or
// kNoOp when the stream ended.
template <Encoding kEncoding, class Out, class AtOp>
std::size_t Walk(const Layout& layout, SourceWindow& in, std::size_t offset, Out& out, AtOp&& at_op) {
  const auto& palette = layout.palette;
  for (;;) {
    // Operations are taken whole from the window, which moves on before one
    // that might not be, unless the file ends inside it.
    const std::size_t have = in.Get(offset, kLongestOp, in.capacity());
    if (have < 2) return kNoOp;
    const std::uint8_t* const base = in.At(offset);
    const std::uint8_t* const end = base + have;
    const std::uint8_t* const moves_on = have < kLongestOp ? end : end - kLongestOp;
    const std::uint8_t* op = base;
    auto left = [&] { return static_cast<std::size_t>(end - op); };

    while (op <= moves_on) {
      const std::size_t at = offset + static_cast<std::size_t>(op - base);
      if (out.Done()) return at;
      if (left() < 2) return kNoOp;
      if (!at_op(at, out)) return at;
      const int count = op[0];
      const unsigned value = op[1];
      if (count > 0) {
        if constexpr (kEncoding == Encoding::kRle8) {
          out.Run(palette[value], count);
          op += 2;
        } else if constexpr (kEncoding == Encoding::kRle4) {
          // Two colours alternate, high nibble first.
          const std::uint32_t first = palette[value >> 4], second = palette[value & 15];
          out.Span(count, [&](std::uint32_t* dst, int n) {
            for (int i = 0; i < n; ++i) dst[i] = (i & 1) ? second : first;
          });
          op += 2;
        } else {
          if (left() < 4) return kNoOp;
          out.Run(Bgr(op + 1), count);
          op += 4;
        }
        continue;
      }
      op += 2;
      if (value == 0) {
        out.NextLine();
      } else if (value == 1) {
        return kNoOp;
      } else if (value == 2) {
        if (left() < 2) return kNoOp;
        out.Delta(op[0], op[1]);
        op += 2;
      } else {
        // A literal run, padded to a whole number of 16-bit words; cut short,
        // it keeps the whole pixels it has.
        const int n = static_cast<int>(value);
        std::size_t bytes = kEncoding == Encoding::kRle4   ? (value + 1) / 2
                            : kEncoding == Encoding::kRle8 ? static_cast<std::size_t>(n)
                                                           : static_cast<std::size_t>(n) * 3;
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        const bool whole = left() >= bytes;
        if (!whole) bytes = left();
        const std::uint8_t* const src = op;
        if constexpr (kEncoding == Encoding::kRle8) {
          out.Span(static_cast<int>(bytes), [&](std::uint32_t* dst, int m) {
            for (int i = 0; i < m; ++i) dst[i] = palette[src[i]];
          });
        } else if constexpr (kEncoding == Encoding::kRle4) {
          out.Span(std::min(n, static_cast<int>(bytes) * 2), [&](std::uint32_t* dst, int m) {
            for (int i = 0; i < m; ++i) dst[i] = palette[(i & 1) ? (src[i / 2] & 15) : (src[i / 2] >> 4)];
          });
        } else {
          out.Span(static_cast<int>(bytes / 3), [&](std::uint32_t* dst, int m) {
            for (int i = 0; i < m; ++i) dst[i] = Bgr(src + 3 * i);
          });
        }
        if (!whole || left() < padded) return kNoOp;
        op += padded;
      }
    }
    offset += static_cast<std::size_t>(op - base);
  }
}

// Where a band's part of the stream begins, and the position it paints
// from there.
struct BandStartPoint {
  std::size_t op = kNoOp;  // kNoOp: the stream ends before the band
  int x = 0, y = 0;
};

template <Encoding kEncoding>
class RleDecode {
 public:
  RleDecode(const ByteSource& source, const Layout& layout, const DecodeOptions& options)
      : source_(source), layout_(layout), options_(options), read_size_(std::max(options.bytes_per_read, kLongestOp)) {}

  bool Run(const StoredRows& rows) {
    if (StreamPlace* place = options_.place) {
      const BandStartPoint start = rows.first == 0                 ? BandStartPoint{layout_.pixel_offset, 0, 0}
                                   : place->next_row == rows.first ? BandStartPoint{place->offset, place->x, place->y}
                                                                   : Scan(rows, 1)[0];
      return Band(start, rows, place);
    }
    const unsigned bands = BandsFor(layout_, rows, options_);
    if (bands <= 1 && rows.first == 0) return Band({layout_.pixel_offset, 0, 0}, rows);
    const std::vector<BandStartPoint> starts = Scan(rows, bands);
    if (bands <= 1) return Band(starts[0], rows);
    std::vector<char> opaque(bands, 0);
    RunParts(bands, [&](unsigned i) { opaque[i] = Band(starts[i], rows.Band(i, bands)); });
    for (char o : opaque)
      if (!o) return false;
    return true;
  }

 private:
  // Follows the stream without painting, noting where each band starts:
  // where an operation starts is known only from the operations before it.
  std::vector<BandStartPoint> Scan(const StoredRows& rows, unsigned bands) const {
    std::vector<BandStartPoint> starts(bands);
    unsigned next = 0;
    if (rows.first == 0) starts[next++] = {layout_.pixel_offset, 0, 0};
    auto first_of = [&](unsigned i) { return i < bands ? rows.first + BandStart(rows.count(), i, bands) : INT_MAX; };
    int boundary = first_of(next);
    StreamTracker tracker(layout_.width, layout_.height);
    SourceWindow in(source_, read_size_);
    Walk<kEncoding>(layout_, in, layout_.pixel_offset, tracker, [&](std::size_t op, const StreamTracker& t) {
      if (t.y() < boundary) return true;
      for (; next < bands && t.y() >= first_of(next); ++next) starts[next] = {op, t.x(), t.y()};
      boundary = first_of(next);
      return next < bands;  // the last band's start is all the scan is for
    });
    return starts;
  }

  // Paints `rows` from `start`, and notes in `place` (when given) where
  // the stream goes on; true when all came out opaque.
  bool Band(const BandStartPoint& start, const StoredRows& rows, StreamPlace* place = nullptr) const {
    StreamCursor out(layout_, rows, options_.target_is_zeroed);
    std::size_t next = kNoOp;
    if (start.op != kNoOp) {
      out.MoveTo(start.x, start.y);
      std::unique_ptr<SourceWindow, DropWindow> own;
      SourceWindow& in = KeptWindow(place, own, source_, read_size_);
      next = Walk<kEncoding>(layout_, in, start.op, out, [](std::size_t, const StreamCursor&) { return true; });
    }
    out.Finish();
    if (place) place->Set(rows.last, next, out.beyond_x(), out.beyond_y());
    return out.opaque();
  }

  const ByteSource& source_;
  const Layout& layout_;
  const DecodeOptions& options_;
  const std::size_t read_size_;
};

}  // namespace

bool DecodeRle(const ByteSource& source, const Layout& layout, const StoredRows& rows, const DecodeOptions& options) {
  switch (layout.encoding) {
    case Encoding::kRle8:
      return RleDecode<Encoding::kRle8>(source, layout, options).Run(rows);
    case Encoding::kRle4:
      return RleDecode<Encoding::kRle4>(source, layout, options).Run(rows);
    default:
      return RleDecode<Encoding::kRle24>(source, layout, options).Run(rows);
  }
}

}  // namespace bmp::detail
