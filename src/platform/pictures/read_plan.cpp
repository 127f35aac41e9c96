#include "platform/pictures/internal/read_plan.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace forms {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kPixelBytes = 4;

// Kept whole up to this many screens of pixels: below it, reading the
// whole picture on several threads shows it sooner than reducing it, and
// the memory is little beside the program's own.
constexpr std::size_t kWholeScreens = 4;
// The overview and the corner together take at most this many of the
// largest screen's worth, however the screens are arranged.
constexpr std::size_t kKeptScreens = 4;

// Decoded rows a band holds. The main window's band is split among the
// decoding threads, so it is several times a thumbnail worker's, which
// runs beside the other workers and is decoded on its own thread; either
// band is one row at least, however wide a row is. Every band pays the
// decoder's set-up for a picture (for 16-bit pixels a table of every
// value), so a worker's band is kWorkerBandRows rows at least, unless that
// passes kWorkerMaxBandBytes.
constexpr std::size_t kPictureBandBytes = std::size_t{4} << 20;
constexpr std::size_t kWorkerBandBytes = std::size_t{256} << 10;
constexpr std::size_t kWorkerBandRows = 64;
constexpr std::size_t kWorkerMaxBandBytes = std::size_t{4} << 20;

// A thread reading part of a picture in bands decodes at least this much:
// the threads are waited for together, so each part must be long enough
// that starting a thread, and waiting for the last one, count for little.
constexpr std::size_t kLeastBytesPerThread = std::size_t{16} << 20;

// Qt's pictures hold rows of at most this many pixels of 32 bits.
constexpr int kMaxWholeWidth = (INT32_MAX - 31) / 32;

// A compressed stream can declare any number of rows in a few bytes and
// skip them all, and each is decoded, and reduced, row by row: beyond this
// many times the memory limit a compressed picture is refused as too
// large, as it would be kept whole.
constexpr std::size_t kCompressedWorkPerLimit = 4;

std::size_t Bytes(QSize size) {
  return kPixelBytes * static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
}

std::size_t RowBytes(const bmp::Layout& layout) { return kPixelBytes * static_cast<std::size_t>(layout.width); }

int BandRows(const bmp::Layout& layout, bool worker) {
  const std::size_t row = RowBytes(layout);
  // A compressed stream goes on from where the last band left it, so its
  // bands are no larger than any other's.
  const std::size_t rows = worker
                               ? std::max(kWorkerBandBytes / row, std::min(kWorkerBandRows, kWorkerMaxBandBytes / row))
                               : kPictureBandBytes / row;
  return static_cast<int>(std::clamp<std::size_t>(rows, 1, static_cast<std::size_t>(layout.height)));
}

std::size_t BandBytes(const bmp::Layout& layout, int rows) { return RowBytes(layout) * static_cast<std::size_t>(rows); }

// A picture no larger than the screens either way shows whole in both
// views, whatever it takes; a larger one is kept whole only while that
// costs little.
bool KeptWhole(QSize size, const ScreenBound& bound) {
  const bool fits = size.width() <= bound.screen.width() && size.height() <= bound.screen.height();
  return fits || Bytes(size) <= bound.wholeUpTo;
}

bool Embedded(bmp::Encoding e) { return e == bmp::Encoding::kEmbeddedJpeg || e == bmp::Encoding::kEmbeddedPng; }

// Plans what may take more than the limit as refused, and charges the
// profile, which is read whole beside the pixels.
ReadPlan Charged(ReadPlan plan, const bmp::Layout& layout, std::size_t limit) {
  plan.profile = layout.icc_size > 0;
  plan.heldBytes += layout.icc_size;
  if (plan.heldBytes > limit) return ReadPlan{};
  return plan;
}

ReadPlan EmbeddedStream(const bmp::Layout& layout, std::size_t limit) {
  // Qt's readers take the stream whole in memory, and 2 GB at most; the
  // picture it holds is held against the limit by the reader.
  if (layout.embedded_size > limit || layout.embedded_size > static_cast<std::size_t>(INT32_MAX)) return {};
  return {ReadKind::kEmbeddedStream, QSize(layout.width, layout.height), 0, false, layout.embedded_size};
}

// Each band of a compressed stream is decoded, and reduced, row by row
// however few bytes the stream has: too many rows cost the time of many
// pictures.
bool TooLongToWalk(const bmp::Layout& layout, std::size_t limit) {
  return !bmp::RowsAreIndependent(layout.encoding) && layout.output_bytes / kCompressedWorkPerLimit > limit;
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

QSize DevicePixels(QSizeF size, qreal ratio) {
  return {static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))};
}

// Threads for reading `layout` in bands: only rows that decode on their
// own can be read in stretches side by side.
int BandThreads(const bmp::Layout& layout, QSize copies, unsigned cpus) {
  if (!bmp::RowsAreIndependent(layout.encoding)) return 1;
  const std::size_t bySize = layout.output_bytes / kLeastBytesPerThread;
  const std::size_t threads = std::min<std::size_t>({cpus, bySize, static_cast<std::size_t>(copies.height())});
  return static_cast<int>(std::max<std::size_t>(threads, 1));
}

}  // namespace

std::optional<Desktop> DesktopNow() {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty()) return std::nullopt;
  QSize largest(1, 1);
  QRect around;
  qreal ratio = 1;
  for (const QScreen* screen : screens) {
    largest = largest.expandedTo(DevicePixels(QSizeF(screen->geometry().size()), screen->devicePixelRatio()));
    around |= screen->geometry();
    ratio = std::max(ratio, screen->devicePixelRatio());
  }
  // Screens of different densities have no common device pixel: the
  // densest one sets it, so that no screen shows more than is kept.
  return Desktop{largest, DevicePixels(QSizeF(around.size()), ratio).expandedTo(largest)};
}

ScreenBound BoundFor(const Desktop& desktop, std::size_t wholeUpTo) {
  const QSize screen = desktop.largestScreen;
  long long width = std::max(desktop.bounds.width(), screen.width());
  long long height = std::max(desktop.bounds.height(), screen.height());
  // Screens set apart, or many of them, make a rectangle larger than any
  // window spans: it is cut down to the memory of kKeptScreens, the side
  // that passes the largest screen's shape the most first, never below
  // that screen.
  const long long allowed = static_cast<long long>(kKeptScreens / 2) * screen.width() * screen.height();
  const bool wider = width * screen.height() >= height * screen.width();
  for (long long* side : wider ? std::array{&width, &height} : std::array{&height, &width}) {
    const long long other = side == &width ? height : width;
    const long long least = side == &width ? screen.width() : screen.height();
    if (width * height > allowed) *side = std::max(least, allowed / other);
  }
  return ScreenBound{QSize(static_cast<int>(width), static_cast<int>(height)), wholeUpTo};
}

std::optional<ScreenBound> ScreenBoundNow() {
  const std::optional<Desktop> desktop = DesktopNow();
  if (!desktop) return std::nullopt;
  return BoundFor(*desktop, WholeUpToFromEnvironment(kWholeScreens * Bytes(desktop->largestScreen)));
}

QSize ThumbnailSlotFor(const std::optional<Desktop>& desktop) {
  if (!desktop) return {1, 1};
  const QSize screen = desktop->largestScreen;
  return {std::max(1, (screen.width() + 4) / 5), std::max(1, (screen.height() + 1) / 2)};
}

bmp::Inspection InspectForPlan(const bmp::ByteSource& file, std::size_t limit) {
  const bmp::Inspection limited = bmp::Inspect(file, limit);
  if (limited.error != bmp::Error::kTooLarge) return limited;
  const bmp::Inspection unbounded = bmp::Inspect(file, SIZE_MAX);
  return unbounded.error == bmp::Error::kNone ? unbounded : limited;
}

ReadPlan PlanPictureRead(const bmp::Layout& layout, const std::optional<ScreenBound>& bound, std::size_t limit,
                         unsigned cpus) {
  if (Embedded(layout.encoding)) return EmbeddedStream(layout, limit);
  const QSize whole(layout.width, layout.height);
  const ReadPlan kept = layout.width > kMaxWholeWidth
                            ? ReadPlan{}
                            : Charged({ReadKind::kWhole, whole, 0, false, layout.output_bytes}, layout, limit);
  if (!bound) return kept;
  if (kept.kind == ReadKind::kWhole && KeptWhole(whole, *bound)) return kept;
  if (TooLongToWalk(layout, limit)) return {};
  const QSize copies = whole.boundedTo(bound->screen);
  // The threads share one band's memory between them, down to a row each.
  const int threads = BandThreads(layout, copies, cpus);
  const int rows = std::max(1, BandRows(layout, false) / threads);
  const ReadPlan shared =
      Charged({ReadKind::kOverviewAndCorner, copies, rows, false,
               2 * Bytes(copies) + static_cast<std::size_t>(threads) * BandBytes(layout, rows), threads},
              layout, limit);
  if (shared.kind != ReadKind::kRefused || threads == 1) return shared;
  const int alone = BandRows(layout, false);
  return Charged({ReadKind::kOverviewAndCorner, copies, alone, false, 2 * Bytes(copies) + BandBytes(layout, alone)},
                 layout, limit);
}

ReadPlan PlanEmbeddedJpeg(QSize size, std::size_t streamBytes, const ScreenBound& bound, std::size_t limit) {
  const std::size_t whole = Bytes(size);
  // Qt's reader refuses a picture within the screens but over the limit.
  const bool withinScreens = size.boundedTo(bound.screen) == size;
  if (KeptWhole(size, bound) && (withinScreens || whole <= limit))
    return {ReadKind::kWhole, size, 0, false, streamBytes + whole};
  const QSize copies = size.boundedTo(bound.screen);
  const std::size_t kept = 2 * Bytes(copies) + streamBytes;
  if (kept + whole <= limit) return {ReadKind::kOverviewAndCorner, copies, size.height(), false, kept + whole};
  return {ReadKind::kOverviewAndCorner, copies, 0, false, kept};
}

int ThumbnailSide(int side, int slot) {
  slot = std::max(slot, 1);
  return side > 2 * static_cast<long long>(slot) ? slot : side;
}

ReadPlan PlanThumbnailRead(const bmp::Layout& layout, QSize slot, std::size_t limit) {
  if (Embedded(layout.encoding)) return EmbeddedStream(layout, limit);
  if (TooLongToWalk(layout, limit)) return {};
  const QSize thumbnail(ThumbnailSide(layout.width, slot.width()), ThumbnailSide(layout.height, slot.height()));
  // A picture that keeps both sides is decoded straight into its thumbnail.
  const int rows = thumbnail == QSize(layout.width, layout.height) ? 0 : BandRows(layout, true);
  return Charged({ReadKind::kThumbnail, thumbnail, rows, false, Bytes(thumbnail) + BandBytes(layout, rows)}, layout,
                 limit);
}

}  // namespace forms
