// What the layer can tell of pictures beyond what the program sees: whether
// a picture's pixels are still on their way, and how many thumbnail reads
// have begun in this process, on any thread (a thumbnail let go before its
// read must never be read).
#pragma once

#include "platform/pictures/picture.h"

namespace forms {

struct PictureAccess {
  // Without waiting for them.
  static bool PixelsStillComing(const Picture& picture) { return picture.pending_ != nullptr; }
};

int ThumbnailReadsBegun();

}  // namespace forms
