// Program code that reaches for the Qt side of the layer, with
// PIXMORA_PLATFORM_INTERNAL defined, which opens nothing: must not build.
#define PIXMORA_PLATFORM_INTERNAL
#include "platform/pictures/native/picture_data.h"

int ProbeWidth(const forms::PictureData& data);
int ProbeWidth(const forms::PictureData& data) { return data.image.width(); }
