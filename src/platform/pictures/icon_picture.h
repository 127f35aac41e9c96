// The program's own icon as a picture for a view: 32 x 32 of its pixels,
// with a transparent background. On a scaled screen each of them covers as
// many device pixels as the rest of the window's drawing does (2 x 2 at
// twice the size), not smoothed: the icon is pixel art.
#pragma once

#include "platform/pictures/picture.h"

namespace forms {

// Empty when the program was built without its icon.
Picture ProgramIconPicture();

}  // namespace forms
