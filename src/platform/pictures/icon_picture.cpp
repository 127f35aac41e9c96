#include "platform/pictures/icon_picture.h"

#include <QGuiApplication>
#include <QImage>
#include <cmath>
#include <memory>

#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/native/program_icons.h"

// The icons live in this static library; naming their resource here makes
// the linker keep it in every program that shows them.
static void InitIconResource() { Q_INIT_RESOURCE(program_icons); }

namespace forms {

void LoadProgramIcons() { InitIconResource(); }

Picture ProgramIconPicture() {
  LoadProgramIcons();
  QImage image(":/pixmora/icon.png");
  if (image.isNull()) return {};
  // Views show a picture pixel for pixel on the device; the icon is drawn at
  // the screen's scale already, in whole picture pixels where it can be.
  const qreal scale = qApp ? qApp->devicePixelRatio() : 1.0;
  if (scale != 1.0) {
    const int side = static_cast<int>(std::lround(image.width() * scale));
    image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  auto data = std::make_shared<PictureData>();
  data->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return Picture(std::move(data));
}

}  // namespace forms
