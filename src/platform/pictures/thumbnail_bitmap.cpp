/*
 * Plans and reads a bitmap's thumbnail in two steps, so that the caller can set aside the plan's
 * memory in between. The plan carries the inspected layout into the read, which either decodes
 * straight into the thumbnail or reduces the picture band by band. A read that fails gives no
 * image rather than an error.
 */
#include "platform/pictures/internal/thumbnail_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pictures/internal/area_reduction.h"
#include "platform/pictures/internal/bitmap_reduction.h"
#include "platform/pictures/internal/embedded_profile.h"
#include "platform/pictures/internal/picture_limit.h"

namespace forms {
namespace {

// A band at most this large is kept by its thread for the next picture:
// fresh pages cost a fault and a clearing each, more than decoding into
// them.
constexpr std::size_t kKeptBandBytes = std::size_t{1} << 20;

std::uint32_t* PixelsOf(QImage& image) { return reinterpret_cast<std::uint32_t*>(image.bits()); }
// Counted in pixels to match the pointer above: 400 bytes a row give 100.
std::size_t StrideOf(const QImage& image) { return static_cast<std::size_t>(image.bytesPerLine()) / 4; }

}  // namespace

PlannedThumbnail PlanBitmapThumbnail(const bmp::ByteSource& file, QSize slot) {
  const std::size_t limit = PictureMemoryLimit();
  const bmp::Inspection inspection = InspectForPlan(file, limit);
  PlannedThumbnail planned{inspection.error, inspection.layout, {}};
  // On an inspection error the plan stays default, so callers must look at `error` first.
  if (inspection.error == bmp::Error::kNone) planned.plan = PlanThumbnailRead(inspection.layout, slot, limit);
  return planned;
}

std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, const PlannedThumbnail& planned) {
  const bmp::Layout& layout = planned.layout;
  const ReadPlan& plan = planned.plan;
  if (planned.error != bmp::Error::kNone || plan.kind != ReadKind::kThumbnail) return std::nullopt;
  QImage image(plan.kept, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return std::nullopt;
  const std::optional<QColorTransform> profile = plan.profile ? EmbeddedProfile(file, layout) : std::nullopt;
  bmp::Outcome outcome;
  // With a 384 by 540 slot, a 768 by 1080 picture keeps both sides and has no bands; at 769 wide
  // it is reduced to 384.
  if (plan.bandRows == 0) {
    // It fits: decoded straight into the thumbnail, nothing to reduce.
    outcome = bmp::DecodeRows(file, layout, 0, layout.height, {PixelsOf(image), StrideOf(image)});
    if (profile && outcome.error == bmp::Error::kNone) image.applyColorTransform(*profile);
  } else {
    AreaReduction reduction(layout.width, layout.height, plan.kept.width(), plan.kept.height(), PixelsOf(image),
                            StrideOf(image));
    thread_local std::vector<std::uint32_t> kept;
    std::vector<std::uint32_t> own;
    const std::size_t bandPixels = static_cast<std::size_t>(plan.bandRows) * static_cast<std::size_t>(layout.width);
    // 64 rows at 4096 wide are exactly 1 MiB and use the kept band; at 5000 wide they use `own`,
    // freed on return.
    std::vector<std::uint32_t>& band = bandPixels * 4 <= kKeptBandBytes ? kept : own;
    // The kept band never shrinks, so it may be longer than this picture needs and hold an earlier
    // one's pixels.
    if (band.size() < bandPixels) band.resize(bandPixels);
    outcome = ReduceInBands(file, layout, {}, band.data(), plan.bandRows, reduction, {},
                            BandsThroughProfile(profile, layout.width));
  }
  if (outcome.error != bmp::Error::kNone) return std::nullopt;
  if (outcome.opaque) image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

}  // namespace forms
