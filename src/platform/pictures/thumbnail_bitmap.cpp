#include "platform/pictures/internal/thumbnail_bitmap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/picture_limit.h"

namespace forms {
namespace {

// Decoded rows held at once: enough to keep the decoder's loop long, small
// enough to stay in the cache. Every band pays the decoder's set-up for a
// picture (for 16-bit pixels a table of every value), so a band is
// kBandRows rows at least, unless that would pass kMaxBandBytes.
constexpr std::size_t kBandBytes = std::size_t{256} << 10;
constexpr std::size_t kBandRows = 64;
constexpr std::size_t kMaxBandBytes = std::size_t{4} << 20;

// Below this full size a picture is decoded in full and then reduced, which
// is quicker there: the full picture is small, and the general scaler is
// faster than gathering row by row.
constexpr std::size_t kDirectFrom = std::size_t{8} << 20;

bool IsUncompressed(bmp::Encoding e) {
  switch (e) {
    case bmp::Encoding::kIndexed:
    case bmp::Encoding::kMasked16:
    case bmp::Encoding::kBgr24:
    case bmp::Encoding::kBgrx32:
    case bmp::Encoding::kBgra32:
    case bmp::Encoding::kMasked32:
    case bmp::Encoding::kBgra64:
      return true;
    default:
      return false;
  }
}

// Shares are in 1/256 of a source pixel.
constexpr std::uint32_t kWhole = 256;

// How a side of `from` pixels maps onto a side of `to` pixels (to <= from):
// output pixel j gathers the source pixels [fullFrom, fullTo) whole, and
// the pixels on either side of them by the share of each that lies in its
// span. A source pixel is never wider than an output pixel, so it is split
// between at most two neighbours, and its two shares add up to a whole.
struct Span {
  int fullFrom = 0, fullTo = 0;
  int before = -1;  // the source pixel split with the previous output pixel, or -1
  std::uint32_t beforeShare = 0;
  int after = -1;  // the source pixel split with the next output pixel, or -1
  std::uint32_t afterShare = 0;
  std::uint64_t total = 0;  // the sum of all shares gathered
};

std::vector<Span> Spans(int from, int to) {
  std::vector<Span> spans(to);
  for (int j = 0; j < to; ++j) {
    // Output pixel j covers source positions [j * from / to, (j + 1) * from / to).
    const std::uint64_t start = std::uint64_t{static_cast<std::uint32_t>(j)} * from;
    const std::uint64_t end = start + from;  // both in units of 1/to source pixel
    Span& s = spans[j];
    s.fullFrom = static_cast<int>((start + to - 1) / to);
    s.fullTo = static_cast<int>(end / to);
    if (start % to != 0) {
      s.before = static_cast<int>(start / to);
      s.beforeShare = static_cast<std::uint32_t>((to - start % to) * kWhole / to);
    }
    if (end % to != 0) {
      s.after = s.fullTo;
      s.afterShare = kWhole - static_cast<std::uint32_t>((to - end % to) * kWhole / to);
    }
    s.total = std::uint64_t{kWhole} * (s.fullTo - s.fullFrom) + s.beforeShare + s.afterShare;
  }
  return spans;
}

// One output row's sums per channel, b g r a, in shares.
using Sums = std::vector<std::uint64_t>;

void AddShare(std::uint64_t* sums, std::uint32_t pixel, std::uint64_t share) {
  sums[0] += share * (pixel & 0xff);
  sums[1] += share * ((pixel >> 8) & 0xff);
  sums[2] += share * ((pixel >> 16) & 0xff);
  sums[3] += share * (pixel >> 24);
}

// The channel sums of pixels [from, to), two channels to a 32-bit word in
// 16-bit lanes (blue and red, green and alpha), emptied into the totals
// before a lane can overflow.
void SumPixels(const std::uint32_t* pixels, int from, int to, std::uint64_t* out) {
  constexpr int kLaneRoom = 257;  // 257 x 255 = 65535
  std::uint64_t b = 0, g = 0, r = 0, a = 0;
  while (from < to) {
    const int end = std::min(to, from + kLaneRoom);
    std::uint32_t blueRed = 0, greenAlpha = 0;
    for (int x = from; x < end; ++x) {
      blueRed += pixels[x] & 0x00ff00ffu;
      greenAlpha += (pixels[x] >> 8) & 0x00ff00ffu;
    }
    b += blueRed & 0xffff;
    r += blueRed >> 16;
    g += greenAlpha & 0xffff;
    a += greenAlpha >> 16;
    from = end;
  }
  out[0] = b * kWhole;
  out[1] = g * kWhole;
  out[2] = r * kWhole;
  out[3] = a * kWhole;
}

// A source row gathered across into `out` (4 sums per output pixel).
void GatherRow(const std::uint32_t* pixels, const std::vector<Span>& across, std::uint64_t* out) {
  for (const Span& s : across) {
    SumPixels(pixels, s.fullFrom, s.fullTo, out);
    if (s.before >= 0) AddShare(out, pixels[s.before], s.beforeShare);
    if (s.after >= 0) AddShare(out, pixels[s.after], s.afterShare);
    out += 4;
  }
}

}  // namespace

std::optional<QImage> ReadBitmapReduced(const MappedPictureFile& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes) {
  *fullBytes = std::nullopt;
  const bmp::Inspection inspection = bmp::Inspect(file, PictureMemoryLimit());
  if (inspection.error == bmp::Error::kNotBitmap) return std::nullopt;
  const bmp::Layout& layout = inspection.layout;
  *fullBytes = inspection.error == bmp::Error::kNone ? layout.output_bytes : 0;
  if (inspection.error != bmp::Error::kNone || !IsUncompressed(layout.encoding) || layout.icc_size > 0 ||
      layout.output_bytes < kDirectFrom)
    return std::nullopt;
  const int width = layout.width, height = layout.height;
  const int outWidth = std::min(width, std::max(maxWidth, 1));
  const int outHeight = std::min(height, std::max(maxHeight, 1));
  if (outWidth == width && outHeight == height) return std::nullopt;

  const std::vector<Span> across = Spans(width, outWidth), down = Spans(height, outHeight);
  // The output rows picture row y adds to, with the share of it each takes:
  // the row whose span it starts in, and the next one when it straddles
  // their boundary.
  struct RowShare {
    int row;
    std::uint32_t share;
  };
  auto rowSharesOf = [&](int y) -> std::array<RowShare, 2> {
    const int j = static_cast<int>(std::uint64_t{static_cast<std::uint32_t>(y)} * outHeight / height);
    if (down[j].after != y) return {RowShare{j, kWhole}, RowShare{-1, 0}};
    return {RowShare{j, down[j].afterShare}, RowShare{j + 1, down[j + 1].beforeShare}};
  };

  QImage image(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  const std::size_t rowLength = static_cast<std::size_t>(outWidth) * 4;
  Sums gathered(rowLength);
  // The output row being gathered and the one after it: a picture row adds
  // to at most these two, and rows are gathered from the top down.
  Sums current(rowLength, 0), following(rowLength, 0);
  int currentRow = 0;
  // Reciprocals of the shares gathered: a multiplication per channel
  // instead of a division. Sums stay below 2^53, exact in a double.
  std::vector<double> perColumn(outWidth);
  for (int x = 0; x < outWidth; ++x) perColumn[x] = 1.0 / static_cast<double>(across[x].total);
  auto finishRow = [&] {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(currentRow));
    const double perRow = 1.0 / static_cast<double>(down[currentRow].total);
    for (int x = 0; x < outWidth; ++x) {
      const double scale = perColumn[x] * perRow;
      const std::uint64_t* s = &current[4 * static_cast<std::size_t>(x)];
      auto average = [&](int c) {
        // Non-negative, so adding a half rounds to nearest; lround would
        // be a library call for every channel.
        // NOLINTNEXTLINE(bugprone-incorrect-roundings)
        return std::min(static_cast<std::uint32_t>(static_cast<double>(s[c]) * scale + 0.5), 255u);
      };
      const std::uint32_t a = average(3);
      // Averages of premultiplied pixels are premultiplied already.
      line[x] = (a << 24) | (std::min(average(2), a) << 16) | (std::min(average(1), a) << 8) | std::min(average(0), a);
    }
    std::swap(current, following);
    std::fill(following.begin(), following.end(), 0);
    ++currentRow;
  };

  // Stored rows are independent, so a band of them is read on its own
  // wherever it lies in the file.
  const std::size_t decodedRow = std::size_t{4} * width;
  const std::size_t rowsPerBand = std::max(kBandBytes / decodedRow, std::min(kBandRows, kMaxBandBytes / decodedRow));
  const int bandRows = static_cast<int>(std::clamp<std::size_t>(rowsPerBand, 1, height));
  std::vector<std::uint32_t> band(static_cast<std::size_t>(bandRows) * width);
  bool opaque = true;
  for (int top = 0; top < height; top += bandRows) {
    const int rows = std::min(bandRows, height - top);
    const bmp::Outcome outcome =
        bmp::DecodeRows(file, layout, top, rows, {band.data(), static_cast<std::size_t>(width)});
    if (outcome.error != bmp::Error::kNone) return std::nullopt;
    opaque &= outcome.opaque;

    for (int i = 0; i < rows; ++i) {
      const int y = top + i;
      GatherRow(band.data() + static_cast<std::size_t>(i) * width, across, gathered.data());
      for (const RowShare& share : rowSharesOf(y)) {
        if (share.row < 0) continue;
        while (share.row > currentRow + 1) finishRow();
        std::uint64_t* target = share.row == currentRow ? current.data() : following.data();
        for (std::size_t k = 0; k < rowLength; ++k) target[k] += share.share * gathered[k];
      }
    }
  }
  while (currentRow < outHeight) finishRow();
  if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace forms
