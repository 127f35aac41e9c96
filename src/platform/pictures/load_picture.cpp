// LoadPicture: the content decides the reader. Bitmaps go to our own
// decoder, which writes straight into the picture's final buffer; the other
// formats the run time accepts go to Qt's readers.
#include <QColorSpace>
#include <QImage>
#include <algorithm>
#include <thread>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/internal/load_picture_qt.h"
#include "platform/pictures/internal/picture_buffer.h"
#include "platform/pictures/internal/picture_data.h"
#include "platform/pictures/internal/picture_file.h"
#include "platform/pictures/internal/picture_limit.h"
#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

// More threads than this only fight over memory bandwidth.
constexpr unsigned kMaxDecodeThreads = 8;

[[noreturn]] void RaiseFor(bmp::Error error) {
  Raise(error == bmp::Error::kTooLarge ? kErrOutOfMemory : kErrInvalidPicture);
}

QImage DecodeBitmap(const MappedPictureFile& file, std::size_t limit) {
  const bmp::Inspection inspection = bmp::Inspect(file, limit);
  if (inspection.error != bmp::Error::kNone) RaiseFor(inspection.error);
  const bmp::Layout& layout = inspection.layout;
  const std::span<const std::uint8_t> bytes = file.bytes();

  if (layout.encoding == bmp::Encoding::kEmbeddedJpeg || layout.encoding == bmp::Encoding::kEmbeddedPng)
    return ReadWithQt(bytes.subspan(layout.embedded_offset, layout.embedded_size),
                      layout.encoding == bmp::Encoding::kEmbeddedJpeg ? "jpeg" : "png", limit);

  PictureBuffer buffer(layout.output_bytes);
  bmp::DecodeOptions options;
  options.threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxDecodeThreads);
  options.target_is_zeroed = buffer.zeroed();
  const bmp::Outcome outcome = bmp::DecodeRows(file, layout, 0, layout.height,
                                               {buffer.pixels(), static_cast<std::size_t>(layout.width)}, options);
  if (outcome.error != bmp::Error::kNone) RaiseFor(outcome.error);

  // Opaque pixels are 0xFFRRGGBB, which is exactly Format_RGB32.
  QImage image = buffer.IntoImage(layout.width, layout.height,
                                  outcome.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  if (layout.icc_size > 0) {
    const QColorSpace profile = QColorSpace::fromIccProfile(QByteArray::fromRawData(
        reinterpret_cast<const char*>(bytes.data() + layout.icc_offset), static_cast<qsizetype>(layout.icc_size)));
    if (profile.isValid()) {
      image.setColorSpace(profile);
      ConvertToDisplayColours(image);
    }
  }
  return image;
}

}  // namespace

Picture LoadPicture(const std::string& path) {
  if (path.empty()) return Picture();
  return LoadPicture(MappedPictureFile(path));
}

Picture LoadPicture(const MappedPictureFile& file) {
  const std::size_t limit = PictureMemoryLimit();
  const std::span<const std::uint8_t> bytes = file.bytes();

  auto data = std::make_shared<PictureData>();
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    data->image = DecodeBitmap(file, limit);
  } else if (const char* format = QtFormatOf(bytes)) {
    data->image = ReadWithQt(bytes, format, limit);
  } else {
    Raise(kErrInvalidPicture);
  }
  return Picture(std::move(data));
}

}  // namespace forms
