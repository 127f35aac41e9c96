// Inside the layer only: what a Picture holds.
#pragma once

#include "platform/internal_only.h"

#include <QImage>

#include "platform/pictures/picture.h"

namespace forms {

struct PictureData {
  // Ready to paint: Format_RGB32 when opaque, Format_ARGB32_Premultiplied with
  // alpha, in the display's colour space.
  QImage image;
};

}  // namespace forms
