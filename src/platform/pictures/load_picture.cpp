// LoadPicture: the content decides the reader. Bitmaps, and icons and
// cursors stored as bitmaps, go to our own decoder, which writes straight
// into the picture's final buffer; the other formats it takes go to Qt's
// readers.
#include <time.h>

#include <QImage>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/embedded_profile.h"
#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/internal/load_picture_qt.h"
#include "platform/pictures/internal/picture_buffer.h"
#include "platform/pictures/internal/picture_file.h"
#include "platform/pictures/internal/picture_limit.h"
#include "platform/pictures/internal/read_plan.h"
#include "platform/pictures/internal/screen_sized_bitmap.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/native/dispatched_step.h"
#include "platform/system/native/cpu_budget.h"

namespace forms {
namespace {

// More threads than this only fight over memory bandwidth.
constexpr unsigned kMaxDecodeThreads = 8;

[[noreturn]] void RaiseFor(bmp::Error error) {
  Raise(error == bmp::Error::kTooLarge ? kErrOutOfMemory : kErrInvalidPicture);
}

// [offset, offset + length) of `file` for Qt's readers, which take it whole
// in memory. A stream larger than the picture memory limit would cost more
// than any picture may before its reader could even look at it; Qt's
// readers take 2 GB at most.
std::span<const std::uint8_t> ForQtReader(const PictureFile& file, std::size_t offset, std::size_t length,
                                          std::size_t limit, std::vector<std::uint8_t>& storage) {
  const std::size_t there = offset < file.size() ? std::min(length, file.size() - offset) : 0;
  if (there > limit || there > static_cast<std::size_t>(INT_MAX)) Raise(kErrOutOfMemory);
  return file.Bytes(offset, there, storage);
}

unsigned DecodeThreads() { return std::clamp(UsableCpus(), 1u, kMaxDecodeThreads); }

bmp::DecodeOptions OptionsFor(bmp::AlphaForm alpha) {
  bmp::DecodeOptions options;
  options.threads = DecodeThreads();
  options.alpha = alpha;
  return options;
}

// The pixels `layout` describes, decoded straight into the picture's
// buffer. With `keep_alpha` the picture has an alpha channel even where
// every pixel came out opaque.
QImage DecodePixels(const PictureFile& file, const bmp::Layout& layout, bmp::AlphaForm alpha, bool keep_alpha) {
  PictureBuffer buffer(layout.output_bytes);
  bmp::DecodeOptions options = OptionsFor(alpha);
  options.target_is_zeroed = buffer.zeroed();
  const bmp::Outcome outcome = bmp::DecodeRows(file, layout, 0, layout.height,
                                               {buffer.pixels(), static_cast<std::size_t>(layout.width)}, options);
  if (outcome.error != bmp::Error::kNone) RaiseFor(outcome.error);

  // Opaque pixels are 0xFFRRGGBB, which is exactly Format_RGB32.
  return buffer.IntoImage(layout.width, layout.height,
                          outcome.opaque && !keep_alpha             ? QImage::Format_RGB32
                          : alpha == bmp::AlphaForm::kPremultiplied ? QImage::Format_ARGB32_Premultiplied
                                                                    : QImage::Format_ARGB32);
}

void DecodeBitmap(const PictureFile& file, std::size_t limit, bmp::AlphaForm alpha,
                  const std::optional<ScreenBound>& bound, PictureData* data) {
  const bmp::Inspection inspection = InspectForPlan(file, limit);
  if (inspection.error != bmp::Error::kNone) RaiseFor(inspection.error);
  const bmp::Layout& layout = inspection.layout;
  const ReadPlan plan = PlanPictureRead(layout, bound, limit, DecodeThreads());
  switch (plan.kind) {
    case ReadKind::kRefused:
    case ReadKind::kThumbnail:
      Raise(kErrOutOfMemory);
    case ReadKind::kEmbeddedStream: {
      std::vector<std::uint8_t> storage;
      const std::span<const std::uint8_t> stream =
          ForQtReader(file, layout.embedded_offset, layout.embedded_size, limit, storage);
      const bool jpeg = layout.encoding == bmp::Encoding::kEmbeddedJpeg;
      // A PNG can only be read whole, and so is held against the limit whole.
      if (jpeg && bound && ReadJpegScreenSized(stream, *bound, limit, data)) return;
      data->image = ReadWithQt(stream, jpeg ? "jpeg" : "png", limit, alpha);
      return;
    }
    case ReadKind::kOverviewAndCorner:
      ReadScreenSized(file, layout, plan, OptionsFor(alpha), data);
      return;
    case ReadKind::kWhole:
      data->image = DecodePixels(file, layout, alpha, false);
      if (const std::optional<QColorTransform> profile = plan.profile ? EmbeddedProfile(file, layout) : std::nullopt)
        data->image.applyColorTransform(*profile);
      return;
  }
}

// An icon or a cursor: the image its directory names first. One stored as
// a bitmap comes through our decoder, its mask applied; one stored as PNG
// goes to Qt's icon reader with the whole file. Icons are pictures with an
// alpha channel even where every pixel is opaque.
QImage DecodeIcon(const PictureFile& file, std::size_t limit, bmp::AlphaForm alpha) {
  const bmp::Inspection inspection = bmp::InspectIcon(file, limit);
  if (inspection.error != bmp::Error::kNone) RaiseFor(inspection.error);
  if (inspection.layout.encoding == bmp::Encoding::kEmbeddedPng) {
    std::vector<std::uint8_t> storage;
    return ReadWithQt(ForQtReader(file, 0, file.size(), limit, storage), "ico", limit, alpha);
  }
  return DecodePixels(file, inspection.layout, alpha, true);
}

// The pixels of the file read last in this dispatched step, while anybody
// still shows them. Every way of showing a picture reads its file twice in
// one step, once for each view of the main window; when the second read
// finds the very same file unchanged, checked on the file it has just
// opened, it hands out the same pixels instead of decoding them again.
// Pictures are never changed once read, so the two views cannot tell sharing
// from copies; a file replaced, rewritten or touched in between is read anew.
// A later step always reads anew, whatever the stamps say: they do not
// always move when the bytes do (a write through a shared mapping, a
// filesystem that stamps whole seconds), and the saving is wanted only for
// the two reads a moment apart.
class PixelsOfThisStep {
 public:
  static PixelsOfThisStep& Shared() {
    static PixelsOfThisStep shared;
    return shared;
  }
  std::shared_ptr<const PictureData> Find(const PictureFile::Identity& identity) {
    std::lock_guard lock(mutex_);
    const std::uint64_t step = CurrentStep();
    return step != 0 && step == step_ && identity == identity_ ? pixels_.lock() : nullptr;
  }
  void Keep(const PictureFile::Identity& identity, std::int64_t openedNs,
            const std::shared_ptr<const PictureData>& pixels) {
    std::lock_guard lock(mutex_);
    // The system stamps changes with a coarse clock (a few milliseconds):
    // a file changed again within the same tick as the change its stamp
    // shows would look unchanged. Only a file whose last change is older
    // than that when it is opened is certain to show any later change.
    const bool settled = openedNs - identity.changed_ns > kStampTickNs;
    step_ = CurrentStep();
    identity_ = settled ? identity : PictureFile::Identity{};
    pixels_ = settled ? pixels : nullptr;
  }

 private:
  static constexpr std::int64_t kStampTickNs = 20'000'000;
  std::mutex mutex_;
  std::uint64_t step_ = 0;
  PictureFile::Identity identity_;
  std::weak_ptr<const PictureData> pixels_;
};

std::int64_t NowNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

Picture LoadPicture(const std::string& path) {
  if (path.empty()) return Picture();
  const std::int64_t openedNs = NowNs();
  const PictureFile file(path);
  std::shared_ptr<const PictureData> pixels = PixelsOfThisStep::Shared().Find(file.identity());
  // The limit may have been lowered since (it is read on every load).
  if (pixels && pixels->keptBytes() > PictureMemoryLimit()) pixels.reset();
  if (!pixels) {
    pixels = LoadPicture(file, bmp::AlphaForm::kPremultiplied, ScreenBoundNow()).data();
    PixelsOfThisStep::Shared().Keep(file.identity(), openedNs, pixels);
  }
  Picture picture(std::move(pixels));
  picture.ReadFrom(path, false);
  return picture;
}

Picture LoadPicture(const PictureFile& file, bmp::AlphaForm alpha, const std::optional<ScreenBound>& bound) {
  const std::size_t limit = PictureMemoryLimit();
  std::uint8_t scratch[8];
  const std::span<const std::uint8_t> head = file.Read(0, scratch);

  auto data = std::make_shared<PictureData>();
  const char* format = QtFormatOf(head);
  if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
    DecodeBitmap(file, limit, alpha, bound, data.get());
  } else if (format && std::strcmp(format, "ico") == 0) {
    data->image = DecodeIcon(file, limit, alpha);
  } else if (format) {
    std::vector<std::uint8_t> storage;
    data->image = ReadWithQt(ForQtReader(file, 0, file.size(), limit, storage), format, limit, alpha);
  } else {
    Raise(kErrInvalidPicture);
  }
  return Picture(std::move(data));
}

}  // namespace forms
