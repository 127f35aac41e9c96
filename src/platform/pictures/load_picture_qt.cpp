#include "platform/pictures/internal/load_picture_qt.h"
#include "platform/pictures/native/qt_reader_limit.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImageReader>
#include <climits>
#include <cstring>

#include "platform/pictures/internal/picture_limit.h"
#include "platform/pictures/native/reduced_image.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, const char* magic, std::size_t n) {
  return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

std::uint32_t Le32At(std::span<const std::uint8_t> b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint32_t Be32At(std::span<const std::uint8_t> b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The bytes an icon's picture takes decoded when it is stored as PNG, as
// the PNG declares it; 0 when it is not. Qt's reader takes the directory's
// first entry, whose own size (256 at most) says nothing of the PNG's, and
// reports that size: a PNG over the limit would only fail inside the
// reader, as a picture it cannot read.
std::uint64_t IconPngBytes(std::span<const std::uint8_t> icon) {
  constexpr std::size_t kDirectory = 6, kEntry = 16;
  if (icon.size() < kDirectory + kEntry) return 0;
  const std::uint32_t offset = Le32At(icon, kDirectory + 12);
  // The signature, then the header chunk's length and type, then its width
  // and height, big-endian.
  constexpr std::size_t kPngStart = 24;
  if (offset > icon.size() || icon.size() - offset < kPngStart) return 0;
  const std::span<const std::uint8_t> png = icon.subspan(offset);
  if (!StartsWith(png, "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16)) return 0;
  return std::uint64_t{Be32At(png, 16)} * Be32At(png, 20) * 4;
}

}  // namespace

const char* QtFormatOf(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) return "jpeg";
  if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) return "gif";
  // Qt's icon reader takes cursors too.
  if (StartsWith(bytes, "\0\0\1\0", 4) || StartsWith(bytes, "\0\0\2\0", 4)) return "ico";
  return nullptr;
}

QImage ReadWithQt(std::span<const std::uint8_t> bytes, const char* format, std::size_t limit_bytes,
                  bmp::AlphaForm alpha) {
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
  if (std::strcmp(format, "ico") == 0 && IconPngBytes(bytes) > limit_bytes) Raise(kErrOutOfMemory);
  QImage image = reader.read();
  if (image.isNull()) {
    if (reader.error() == QImageReader::UnknownError && size.isValid()) Raise(kErrOutOfMemory);
    Raise(kErrInvalidPicture);
  }
  // In straight form the colours stay as the reader gave them: as the file
  // stores them, for PNG (icons' too) and GIF.
  const QImage::Format withAlpha =
      alpha == bmp::AlphaForm::kStraight ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
  image.convertTo(image.hasAlphaChannel() ? withAlpha : QImage::Format_RGB32);
  ConvertToDisplayColours(image);
  return image;
}

bool ReadJpegScreenSized(std::span<const std::uint8_t> bytes, const ScreenBound& bound, std::size_t limit,
                         PictureData* data) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
  const QByteArray stream =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  // One reader for each read: a reader reads its device once.
  auto read = [&](auto&& configure) {
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setDecideFormatFromContent(false);
    configure(reader);
    QImage image = reader.read();
    if (image.isNull()) Raise(kErrInvalidPicture);
    image.convertTo(QImage::Format_RGB32);
    ConvertToDisplayColours(image);
    return image;
  };
  QSize size;
  {
    QBuffer buffer;
    buffer.setData(stream);
    buffer.open(QIODevice::ReadOnly);
    size = QImageReader(&buffer, "jpeg").size();
  }
  if (!size.isValid()) return false;
  const ReadPlan plan = PlanEmbeddedJpeg(size, bytes.size(), bound, limit);
  if (plan.kind == ReadKind::kWhole) return false;
  const QRect corner(QPoint(0, 0), plan.kept);
  if (plan.bandRows > 0) {
    // Averaged from every pixel, in the display's colours, as a bitmap's
    // overview is.
    const QImage whole = read([](QImageReader&) {});
    data->overview = AreaReducedTo(whole, plan.kept);
    data->corner = whole.copy(corner);
    if (data->corner.isNull()) Raise(kErrOutOfMemory);
  } else {
    data->overview = read([&](QImageReader& reader) { reader.setScaledSize(plan.kept); });
    data->corner = read([&](QImageReader& reader) { reader.setClipRect(corner); });
  }
  data->wholeSize = size;
  return true;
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
