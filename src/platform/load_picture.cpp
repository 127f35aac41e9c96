// Interim loader through Qt's readers until the bitmap decoder lands here.
#include <QFileInfo>
#include <QImageReader>

#include "errors.h"
#include "picture.h"
#include "picture_data.h"

namespace forms {

Picture LoadPicture(const std::string& path) {
  if (path.empty()) return Picture();
  const QString name = QString::fromStdString(path);
  const QFileInfo info(name);
  if (!info.exists()) Raise(kErrFileNotFound);
  // A folder passes the existence test, so it needs its own error.
  if (info.isDir()) Raise(kErrPathFileAccess);
  QImageReader reader(name);
  // The bytes choose the reader, so a PNG file named .bmp still loads.
  reader.setDecideFormatFromContent(true);
  QImage image = reader.read();
  if (image.isNull()) Raise(kErrInvalidPicture);
  auto data = std::make_shared<PictureData>();
  // Callers get one of two 32-bit formats, premultiplied only when there is alpha.
  data->image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  return Picture(std::move(data));
}

}  // namespace forms
