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

std::size_t WholeUpToFromEnvironment(std::size_t otherwise) {
  const char* text = std::getenv("PIXMORA_WHOLE_PICTURE_MB");
  if (!text) return otherwise;
  std::size_t mib = 0;
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, mib);
  if (ec != std::errc() || ptr != end || mib > (std::size_t{1} << 40)) return otherwise;
  return mib * kMiB;
}

// Rows [first, last) of the picture, top first, hold no stored pixels at
// all: those past the end of the file, which decode transparent.
struct EmptyRows {
  int first = 0, last = 0;
};

EmptyRows RowsPastTheFile(const bmp::ByteSource& file, const bmp::Layout& L) {
  switch (L.encoding) {
    case bmp::Encoding::kIndexed:
    case bmp::Encoding::kMasked16:
    case bmp::Encoding::kBgr24:
    case bmp::Encoding::kBgrx32:
    case bmp::Encoding::kBgra32:
    case bmp::Encoding::kMasked32:
    case bmp::Encoding::kBgra64:
      break;
    default:
      return {};  // a compressed stream says where its rows lie only as it is read
  }
  const std::size_t stored = file.size() > L.pixel_offset ? file.size() - L.pixel_offset : 0;
  const auto withData = static_cast<int>(
      std::min<std::size_t>(L.height, (stored + L.row_bytes - 1) / std::max<std::size_t>(L.row_bytes, 1)));
  // Stored rows come bottom first unless the picture is top-down.
  return L.top_down ? EmptyRows{withData, L.height} : EmptyRows{0, L.height - withData};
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
  return 2 * 4 * width * height;
}

void ReadScreenSized(const bmp::ByteSource& file, const bmp::Layout& L, const ScreenBound& bound,
                     const bmp::DecodeOptions& options, PictureData* data) {
  const QSize kept(std::min(L.width, bound.screen.width()), std::min(L.height, bound.screen.height()));
  QImage overview = NewImage(kept);
  QImage corner = NewImage(kept);
  AreaReduction reduction(L.width, L.height, kept.width(), kept.height(),
                          reinterpret_cast<std::uint32_t*>(overview.bits()),
                          static_cast<std::size_t>(overview.bytesPerLine()) / 4);

  const std::size_t rowPixels = static_cast<std::size_t>(L.width);
  const int bandRows = static_cast<int>(std::clamp<std::size_t>(kBandBytes / (4 * rowPixels), 1, L.height));
  const std::size_t bandPixels = static_cast<std::size_t>(bandRows) * rowPixels;
  std::unique_ptr<std::uint32_t[]> band(new (std::nothrow) std::uint32_t[bandPixels]);
  if (!band) Raise(kErrOutOfMemory);
  const std::size_t cornerRowBytes = std::size_t{4} * kept.width();
  auto keepCorner = [&](int row, const std::uint32_t* pixels) {
    if (row < kept.height()) std::memcpy(corner.scanLine(row), pixels, cornerRowBytes);
  };

  const EmptyRows empty = RowsPastTheFile(file, L);
  bool opaque = empty.first == empty.last;
  for (int top = 0; top < L.height;) {
    if (top == empty.first && empty.last > empty.first) {
      reduction.AddTransparentRows(empty.last - empty.first);
      for (int row = top; row < std::min(empty.last, kept.height()); ++row)
        std::memset(corner.scanLine(row), 0, cornerRowBytes);
      top = empty.last;
      continue;
    }
    // A band ends where the rows without pixels begin.
    const int rows = std::min(bandRows, (top < empty.first ? empty.first : L.height) - top);
    const bmp::Outcome outcome = bmp::DecodeRows(file, L, top, rows, {band.get(), rowPixels}, options);
    if (outcome.error != bmp::Error::kNone) Raise(kErrInvalidPicture);
    opaque &= outcome.opaque;
    for (int i = 0; i < rows; ++i) {
      const std::uint32_t* row = band.get() + static_cast<std::size_t>(i) * rowPixels;
      reduction.AddRow(row);
      keepCorner(top + i, row);
    }
    top += rows;
  }
  if (opaque) {
    overview.reinterpretAsFormat(QImage::Format_RGB32);
    corner.reinterpretAsFormat(QImage::Format_RGB32);
  }
  data->wholeSize = QSize(L.width, L.height);
  data->overview = std::move(overview);
  data->corner = std::move(corner);
}

}  // namespace forms
