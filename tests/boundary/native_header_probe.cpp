// Program code that reaches for the Qt side of the layer and defines a macro
// as if it were the layer's own code: the include roots, not a macro, decide
// what it sees, so it must not build.
#define PIXMORA_PLATFORM_INTERNAL
#include "platform/pictures/native/picture_data.h"

int ProbeWidth(const forms::PictureData& data);
int ProbeWidth(const forms::PictureData& data) { return data.image.width(); }
