// Run-length encoded pixels: Windows RLE8 and RLE4, and OS/2 RLE24.
//
// A large picture is painted in bands side by side: a first pass follows
// the stream's positions without painting to find the operation each band
// of rows starts at, then every band replays its part of the stream. One
// walk serves both passes, so they cannot disagree on where a pixel goes.
#include <cstddef>
#include <vector>

#include "bitmap_bands.h"
#include "bitmap_compressed.h"
#include "bitmap_pixels.h"
#include "bitmap_stream_cursor.h"

namespace bmp::detail {
namespace {

std::uint32_t Bgr(const std::uint8_t* s) { return Opaque(s[2], s[1], s[0]); }

// Follows the stream from `p` until `out` is done or the stream ends.
// `at_op(p, out)` comes before each operation; it stops the walk by
// returning false.
template <Encoding kEncoding, class Out, class AtOp>
void Walk(const Layout& L, const std::uint8_t* p, const std::uint8_t* const end, Out& out, AtOp&& at_op) {
  const auto& pal = L.palette;
  auto left = [&] { return static_cast<std::size_t>(end - p); };

  while (!out.Done() && left() >= 2 && at_op(p, out)) {
    const int count = p[0];
    const int value = p[1];
    if (count > 0) {
      if constexpr (kEncoding == Encoding::kRle8) {
        out.Run(pal[value], count);
        p += 2;
      } else if constexpr (kEncoding == Encoding::kRle4) {
        // Two colours alternate, high nibble first.
        const std::uint32_t first = pal[value >> 4], second = pal[value & 15];
        out.Span(count, [&](std::uint32_t* dst, int n) {
          for (int i = 0; i < n; ++i) dst[i] = (i & 1) ? second : first;
        });
        p += 2;
      } else {
        if (left() < 4) return;
        out.Run(Bgr(p + 1), count);
        p += 4;
      }
      continue;
    }
    p += 2;
    if (value == 0) {
      out.NextLine();
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (left() < 2) return;
      out.Delta(p[0], p[1]);
      p += 2;
    } else {
      // A literal run, padded to a whole number of 16-bit words; cut short,
      // it keeps the whole pixels it has.
      const int n = value;
      std::size_t bytes = kEncoding == Encoding::kRle4   ? (n + 1) / 2
                          : kEncoding == Encoding::kRle8 ? static_cast<std::size_t>(n)
                                                         : static_cast<std::size_t>(n) * 3;
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      const bool whole = left() >= bytes;
      if (!whole) bytes = left();
      const std::uint8_t* const src = p;
      if constexpr (kEncoding == Encoding::kRle8) {
        out.Span(static_cast<int>(bytes), [&](std::uint32_t* dst, int m) {
          for (int i = 0; i < m; ++i) dst[i] = pal[src[i]];
        });
      } else if constexpr (kEncoding == Encoding::kRle4) {
        out.Span(std::min(n, static_cast<int>(bytes) * 2), [&](std::uint32_t* dst, int m) {
          for (int i = 0; i < m; ++i) dst[i] = pal[(i & 1) ? (src[i / 2] & 15) : (src[i / 2] >> 4)];
        });
      } else {
        out.Span(static_cast<int>(bytes / 3), [&](std::uint32_t* dst, int m) {
          for (int i = 0; i < m; ++i) dst[i] = Bgr(src + 3 * i);
        });
      }
      if (!whole || left() < padded) return;
      p += padded;
    }
  }
}

// Where a band's part of the stream begins, and the position it paints
// from there.
struct BandStartPoint {
  const std::uint8_t* op = nullptr;  // null: the stream ends before the band
  int x = 0, y = 0;
};

template <Encoding kEncoding>
class RleDecode {
 public:
  RleDecode(std::span<const std::uint8_t> file, const Layout& L, const Target& target, const DecodeOptions& options)
      : file_(file),
        L_(L),
        target_(target),
        options_(options),
        begin_(file.data() + L.pixel_offset),
        end_(file.data() + file.size()) {}

  bool Run(unsigned bands) {
    if (bands <= 1) return Band({begin_, 0, 0}, 0, L_.height);
    const std::vector<BandStartPoint> starts = Scan(bands);
    std::vector<char> opaque(bands, 0);
    RunBands(bands, [&](unsigned i) {
      opaque[i] = Band(starts[i], BandStart(L_.height, i, bands), BandStart(L_.height, i + 1, bands));
    });
    for (char o : opaque)
      if (!o) return false;
    return true;
  }

 private:
  // Follows the stream without painting, noting where each band starts. It
  // lets go of the file behind it as the bands do: held until the bands
  // begin, the whole stream would sit beside the picture.
  std::vector<BandStartPoint> Scan(unsigned bands) const {
    std::vector<BandStartPoint> starts(bands);
    starts[0] = {begin_, 0, 0};
    unsigned next = 1;
    int boundary = BandStart(L_.height, next, bands);
    StreamTracker tracker(L_.width, L_.height);
    const std::uint8_t* released = begin_;
    const std::uint8_t* reached = begin_;
    Walk<kEncoding>(L_, begin_, end_, tracker, [&](const std::uint8_t* op, const StreamTracker& t) {
      reached = op;
      ReleaseBehind(released, op);
      if (t.y() < boundary) return true;
      for (; next < bands && t.y() >= BandStart(L_.height, next, bands); ++next) starts[next] = {op, t.x(), t.y()};
      boundary = next < bands ? BandStart(L_.height, next, bands) : L_.height;
      return next < bands;  // the last band's start is all the scan is for
    });
    if (options_.release_source) Release(released, reached);
    return starts;
  }

  // Paints stream rows [first, last) from `start`; true when all came out
  // opaque.
  bool Band(const BandStartPoint& start, int first, int last) const {
    StreamCursor out(L_, target_, options_.target_is_zeroed, first, last);
    if (start.op) {
      out.MoveTo(start.x, start.y);
      const std::uint8_t* released = start.op;
      const std::uint8_t* reached = start.op;
      Walk<kEncoding>(L_, start.op, end_, out, [&](const std::uint8_t* op, const StreamCursor&) {
        reached = op;
        ReleaseBehind(released, op);
        return true;
      });
      if (options_.release_source) Release(released, reached);
    }
    out.Finish();
    return out.opaque();
  }

  // Releases [released, op) once it is a chunk long.
  void ReleaseBehind(const std::uint8_t*& released, const std::uint8_t* op) const {
    if (options_.release_source && static_cast<std::size_t>(op - released) >= kReleaseChunk) {
      Release(released, op);
      released = op;
    }
  }

  void Release(const std::uint8_t* from, const std::uint8_t* to) const {
    if (to > from)
      options_.release_source(static_cast<std::size_t>(from - file_.data()), static_cast<std::size_t>(to - from));
  }

  std::span<const std::uint8_t> file_;
  const Layout& L_;
  const Target& target_;
  const DecodeOptions& options_;
  const std::uint8_t* const begin_;
  const std::uint8_t* const end_;
};

}  // namespace

bool DecodeRle(std::span<const std::uint8_t> file, const Layout& L, const Target& target, const DecodeOptions& options,
               unsigned bands) {
  switch (L.encoding) {
    case Encoding::kRle8:
      return RleDecode<Encoding::kRle8>(file, L, target, options).Run(bands);
    case Encoding::kRle4:
      return RleDecode<Encoding::kRle4>(file, L, target, options).Run(bands);
    default:
      return RleDecode<Encoding::kRle24>(file, L, target, options).Run(bands);
  }
}

}  // namespace bmp::detail
