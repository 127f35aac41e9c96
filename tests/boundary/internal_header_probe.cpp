// Program code that reaches into the layer: must not build.
#include "platform/pictures/internal/picture_data.h"

int ProbeWidth(const forms::PictureData& data);
int ProbeWidth(const forms::PictureData& data) { return data.image.width(); }
