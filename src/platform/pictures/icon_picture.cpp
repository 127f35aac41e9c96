#include "platform/pictures/icon_picture.h"

#include <QImage>
#include <memory>

#include "platform/pictures/internal/picture_data.h"

// The icon lives in this static library; naming its resource here makes the
// linker keep it in every program that shows the icon.
static void InitIconResource() { Q_INIT_RESOURCE(resources); }

namespace forms {

Picture ProgramIconPicture() {
  InitIconResource();
  QImage image(":/pixmora/icon.png");
  if (image.isNull()) return {};
  auto data = std::make_shared<PictureData>();
  data->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return Picture(std::move(data));
}

}  // namespace forms
