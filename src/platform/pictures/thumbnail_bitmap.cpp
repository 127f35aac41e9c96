#include "platform/pictures/internal/thumbnail_bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/area_reduction.h"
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

}  // namespace

std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes) {
  return ReadBitmapReduced(file, maxWidth, maxHeight, fullBytes, {PictureMemoryLimit(), kDirectFrom});
}

std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes, const ReducedReadBounds& bounds) {
  *fullBytes = std::nullopt;
  const bmp::Inspection inspection = bmp::Inspect(file, bounds.limitBytes);
  if (inspection.error == bmp::Error::kNotBitmap) return std::nullopt;
  const bmp::Layout& layout = inspection.layout;
  *fullBytes = inspection.error == bmp::Error::kNone ? layout.output_bytes : 0;
  if (inspection.error != bmp::Error::kNone || !IsUncompressed(layout.encoding) || layout.icc_size > 0 ||
      layout.output_bytes < bounds.directFromBytes)
    return std::nullopt;
  const int width = layout.width, height = layout.height;
  const int outWidth = std::min(width, std::max(maxWidth, 1));
  const int outHeight = std::min(height, std::max(maxHeight, 1));
  if (outWidth == width && outHeight == height) return std::nullopt;

  QImage image(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  AreaReduction reduction(width, height, outWidth, outHeight, reinterpret_cast<std::uint32_t*>(image.bits()),
                          static_cast<std::size_t>(image.bytesPerLine()) / 4);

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
    for (int i = 0; i < rows; ++i) reduction.AddRow(band.data() + static_cast<std::size_t>(i) * width);
  }
  if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace forms
