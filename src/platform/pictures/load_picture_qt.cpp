#include "platform/pictures/internal/load_picture_qt.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageReader>
#include <climits>
#include <cstring>

#include "platform/pictures/internal/picture_limit.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, const char* magic, std::size_t n) {
  return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

}  // namespace

const char* QtFormatOf(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) return "jpeg";
  if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) return "gif";
  // Qt's icon reader takes cursors too.
  if (StartsWith(bytes, "\0\0\1\0", 4) || StartsWith(bytes, "\0\0\2\0", 4)) return "ico";
  return nullptr;
}

QImage ReadWithQt(std::span<const std::uint8_t> bytes, const char* format, std::size_t limit_bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) Raise(kErrOutOfMemory);
  const QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(false);
  const QSize size = reader.size();
  if (size.isValid() &&
      static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4 > limit_bytes)
    Raise(kErrOutOfMemory);
  QImage image = reader.read();
  if (image.isNull()) {
    if (reader.error() == QImageReader::UnknownError && size.isValid()) Raise(kErrOutOfMemory);
    Raise(kErrInvalidPicture);
  }
  image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  ConvertToDisplayColours(image);
  return image;
}

void LiftQtReaderLimit() {
  const std::size_t limit_mb = PictureMemoryLimit() >> 20;
  QImageReader::setAllocationLimit(static_cast<int>(std::min<std::size_t>(limit_mb, INT_MAX - 1)) + 1);
}

void ConvertToDisplayColours(QImage& image) {
  const QColorSpace stored = image.colorSpace();
  if (!stored.isValid() || stored == QColorSpace(QColorSpace::SRgb)) return;
  image.convertToColorSpace(QColorSpace::SRgb);
}

}  // namespace forms
