// Program code on the layer's public face: builds.
#include "platform/forms.h"

int ProbeWidth(const forms::Picture& picture);
int ProbeWidth(const forms::Picture& picture) { return picture.PixelWidth(); }
