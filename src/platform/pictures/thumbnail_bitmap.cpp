#include "platform/pictures/internal/thumbnail_bitmap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/area_reduction.h"
#include "platform/pictures/internal/bitmap_reduction.h"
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

// A band at most this large is kept by its thread for the next picture:
// fresh pages cost a fault and a clearing each, more than decoding into
// them.
constexpr std::size_t kKeptBandBytes = std::size_t{1} << 20;

}  // namespace

int ThumbnailSide(int side, int slot) {
  slot = std::max(slot, 1);
  return side > 2 * static_cast<long long>(slot) ? slot : side;
}

std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes) {
  *fullBytes = std::nullopt;
  bmp::Inspection inspection = bmp::Inspect(file, PictureMemoryLimit());
  // Over the limit in full, a picture is still read here a band at a time:
  // only the thumbnail is kept.
  if (inspection.error == bmp::Error::kTooLarge) {
    const bmp::Inspection unbounded = bmp::Inspect(file, SIZE_MAX);
    if (unbounded.error == bmp::Error::kNone && bmp::RowsAreIndependent(unbounded.layout.encoding))
      inspection = unbounded;
  }
  if (inspection.error == bmp::Error::kNotBitmap) return std::nullopt;
  const bmp::Layout& layout = inspection.layout;
  *fullBytes = inspection.error == bmp::Error::kNone ? layout.output_bytes : 0;
  if (inspection.error != bmp::Error::kNone || !bmp::RowsAreIndependent(layout.encoding) || layout.icc_size > 0)
    return std::nullopt;
  const int width = layout.width, height = layout.height;
  const int outWidth = ThumbnailSide(width, maxWidth);
  const int outHeight = ThumbnailSide(height, maxHeight);

  QImage image(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  if (outWidth == width && outHeight == height) {
    // It fits: decoded straight into the thumbnail, nothing to reduce.
    const bmp::Outcome outcome = bmp::DecodeRows(
        file, layout, 0, height,
        {reinterpret_cast<std::uint32_t*>(image.bits()), static_cast<std::size_t>(image.bytesPerLine()) / 4});
    if (outcome.error != bmp::Error::kNone) return std::nullopt;
    if (outcome.opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
  }
  AreaReduction reduction(width, height, outWidth, outHeight, reinterpret_cast<std::uint32_t*>(image.bits()),
                          static_cast<std::size_t>(image.bytesPerLine()) / 4);

  // Stored rows are independent, so a band of them is read on its own
  // wherever it lies in the file.
  const std::size_t decodedRow = std::size_t{4} * width;
  const std::size_t rowsPerBand = std::max(kBandBytes / decodedRow, std::min(kBandRows, kMaxBandBytes / decodedRow));
  const int bandRows = static_cast<int>(std::clamp<std::size_t>(rowsPerBand, 1, height));
  thread_local std::vector<std::uint32_t> kept;
  std::vector<std::uint32_t> own;
  const std::size_t bandPixels = static_cast<std::size_t>(bandRows) * width;
  std::vector<std::uint32_t>& band = bandPixels * 4 <= kKeptBandBytes ? kept : own;
  if (band.size() < bandPixels) band.resize(bandPixels);
  const bmp::Outcome outcome = ReduceInBands(file, layout, {}, band.data(), bandRows, reduction);
  if (outcome.error != bmp::Error::kNone) return std::nullopt;
  const bool opaque = outcome.opaque;
  if (opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace forms
