#include "platform/pictures/internal/screen_sized_bitmap.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/pictures/internal/area_reduction.h"
#include "platform/pictures/internal/bitmap_reduction.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Kept whole up to this many screens of pixels: below it, reading the
// whole picture on several threads shows it sooner than reducing it, and
// the memory is little beside the program's own.
constexpr std::size_t kWholeScreens = 4;

// Decoded rows held at once: a few megabytes keep the decoder's loop long
// and stay in the cache's reach, and never less than one row.
constexpr std::size_t kBandBytes = std::size_t{4} << 20;
// A compressed stream is followed from its start, without painting, to
// where each band begins (where an operation lies is known only from those
// before it): fewer, larger bands follow it fewer times.
constexpr std::size_t kCompressedBandBytes = std::size_t{16} << 20;

std::size_t BandBytesFor(const bmp::Layout& layout) {
  return bmp::RowsAreIndependent(layout.encoding) ? kBandBytes : kCompressedBandBytes;
}

std::size_t WholeUpToFromEnvironment(std::size_t otherwise) {
  const char* text = std::getenv("PIXMORA_WHOLE_PICTURE_MB");
  if (!text) return otherwise;
  std::size_t mib = 0;
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, mib);
  if (ec != std::errc() || ptr != end || mib > (std::size_t{1} << 40)) return otherwise;
  return mib * kMiB;
}

QImage NewImage(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) Raise(kErrOutOfMemory);
  return image;
}

}  // namespace

std::optional<ScreenBound> ScreenBoundNow() {
  if (QGuiApplication::screens().isEmpty()) return std::nullopt;
  QSize largest(1, 1);
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QSizeF device = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
    largest = largest.expandedTo(
        QSize(static_cast<int>(std::ceil(device.width())), static_cast<int>(std::ceil(device.height()))));
  }
  const std::size_t screenBytes = std::size_t{4} * largest.width() * largest.height();
  return ScreenBound{largest, WholeUpToFromEnvironment(kWholeScreens * screenBytes)};
}

bool KeptWhole(const bmp::Layout& layout, const ScreenBound& bound) {
  const bool fits = layout.width <= bound.screen.width() && layout.height <= bound.screen.height();
  return fits || layout.output_bytes <= bound.wholeUpTo;
}

std::size_t ScreenSizedBytes(const bmp::Layout& layout, const ScreenBound& bound) {
  const std::size_t width = std::min(layout.width, bound.screen.width());
  const std::size_t height = std::min(layout.height, bound.screen.height());
  // And while it is read, a band of decoded rows: a few megabytes, or one
  // row of a picture wider than that.
  const std::size_t row = std::size_t{4} * static_cast<std::size_t>(layout.width);
  return 2 * 4 * width * height + std::max(row, std::min(BandBytesFor(layout), layout.output_bytes));
}

void ReadScreenSized(const bmp::ByteSource& file, const bmp::Layout& layout, const ScreenBound& bound,
                     const bmp::DecodeOptions& options, PictureData* data) {
  const QSize kept(std::min(layout.width, bound.screen.width()), std::min(layout.height, bound.screen.height()));
  QImage overview = NewImage(kept);
  QImage corner = NewImage(kept);
  AreaReduction reduction(layout.width, layout.height, kept.width(), kept.height(),
                          reinterpret_cast<std::uint32_t*>(overview.bits()),
                          static_cast<std::size_t>(overview.bytesPerLine()) / 4);

  const std::size_t rowPixels = static_cast<std::size_t>(layout.width);
  const int bandRows =
      static_cast<int>(std::clamp<std::size_t>(BandBytesFor(layout) / (4 * rowPixels), 1, layout.height));
  const std::size_t bandPixels = static_cast<std::size_t>(bandRows) * rowPixels;
  std::unique_ptr<std::uint32_t[]> band(new (std::nothrow) std::uint32_t[bandPixels]);
  if (!band) Raise(kErrOutOfMemory);
  const std::size_t cornerRowBytes = std::size_t{4} * kept.width();

  const bmp::Outcome outcome =
      ReduceInBands(file, layout, options, band.get(), bandRows, reduction, [&](int row, const std::uint32_t* pixels) {
        if (row >= kept.height()) return;
        if (pixels)
          std::memcpy(corner.scanLine(row), pixels, cornerRowBytes);
        else
          std::memset(corner.scanLine(row), 0, cornerRowBytes);
      });
  if (outcome.error != bmp::Error::kNone) Raise(kErrInvalidPicture);
  const bool opaque = outcome.opaque;
  if (opaque) {
    overview.reinterpretAsFormat(QImage::Format_RGB32);
    corner.reinterpretAsFormat(QImage::Format_RGB32);
  }
  data->wholeSize = QSize(layout.width, layout.height);
  data->overview = std::move(overview);
  data->corner = std::move(corner);
}

}  // namespace forms
