// The program's own icon as a picture for a view (32 x 32 pixels, with a
// transparent background).
#pragma once

#include "platform/pictures/picture.h"

namespace forms {

// Empty when the program was built without its icon.
Picture ProgramIconPicture();

}  // namespace forms
