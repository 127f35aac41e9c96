/*
 * Reads a bitmap too large to keep whole into two pictures of the plan's kept size: an overview
 * reduced from all of it, and its top-left corner at full size. One pass over the file feeds both:
 * each decoded band goes to the area reduction, while a row callback copies the start of the early
 * rows into the corner. The results reach the caller's data only after the whole pass has
 * succeeded.
 */
#include "platform/pictures/internal/screen_sized_bitmap.h"

#include <QImage>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/pictures/internal/area_reduction.h"
#include "platform/pictures/internal/bitmap_reduction.h"
#include "platform/pictures/internal/embedded_profile.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

QImage NewImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) Raise(kErrOutOfMemory);
  return image;
}

}  // namespace

void ReadScreenSized(const bmp::ByteSource& file, const bmp::Layout& layout, const ReadPlan& plan,
                     const bmp::DecodeOptions& options, PictureData* data) {
  const QSize kept = plan.kept;
  QImage overview = NewImage(kept);
  QImage corner = NewImage(kept);
  AreaReduction reduction(layout.width, layout.height, kept.width(), kept.height(),
                          reinterpret_cast<std::uint32_t*>(overview.bits()),
                          static_cast<std::size_t>(overview.bytesPerLine()) / 4);

  // Each thread needs its own stretch of `bandRows` rows: 4 threads of 26 rows at 10000 pixels
  // wide take 1,040,000 pixels, the amount the plan charged.
  const std::size_t bandPixels = static_cast<std::size_t>(plan.bandRows) * static_cast<std::size_t>(layout.width) *
                                 static_cast<std::size_t>(plan.threads);
  std::unique_ptr<std::uint32_t[]> band(new (std::nothrow) std::uint32_t[bandPixels]);
  if (!band) Raise(kErrOutOfMemory);
  const std::size_t cornerRowBytes = std::size_t{4} * static_cast<std::size_t>(kept.width());
  // Rows come from several threads at once: the corner's rows are found
  // here, as QImage::scanLine() on a writable image is not safe beside
  // itself.
  std::uint8_t* const cornerPixels = corner.bits();
  const auto cornerStride = static_cast<std::size_t>(corner.bytesPerLine());
  const std::optional<QColorTransform> profile = plan.profile ? EmbeddedProfile(file, layout) : std::nullopt;

  const bmp::Outcome outcome = ReduceInBands(
      file, layout, options, band.get(), plan.bandRows, reduction,
      [&](int row, const std::uint32_t* pixels) {
        // Rows below the corner still count towards the overview, so the pass goes on without
        // them.
        if (row >= kept.height()) return;
        std::uint8_t* line = cornerPixels + static_cast<std::size_t>(row) * cornerStride;
        // A new QImage's memory is uninitialised, so a row that comes without pixels must be
        // cleared.
        if (pixels)
          std::memcpy(line, pixels, cornerRowBytes);
        else
          std::memset(line, 0, cornerRowBytes);
      },
      BandsThroughProfile(profile, layout.width), plan.threads);
  if (outcome.error != bmp::Error::kNone) Raise(kErrInvalidPicture);
  // Relabels the format in place, without converting any pixels.
  if (outcome.opaque) {
    overview.reinterpretAsFormat(QImage::Format_RGB32);
    corner.reinterpretAsFormat(QImage::Format_RGB32);
  }
  data->wholeSize = QSize(layout.width, layout.height);
  data->overview = std::move(overview);
  data->corner = std::move(corner);
}

}  // namespace forms
