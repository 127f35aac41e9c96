// LoadPicture of a file that is open already, for readers that look at a
// file before they decide how to read it: the file is opened and read once.
#pragma once

#include "platform/internal_only.h"

#include "platform/pictures/internal/picture_file.h"
#include "platform/pictures/picture.h"

namespace forms {

// What LoadPicture gives for the file's content.
Picture LoadPicture(const PictureFile& file);

}  // namespace forms
