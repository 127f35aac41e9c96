// Test hooks of the thumbnails: how many reads of a thumbnail's file have
// begun in this process, on any thread, so that a test can tell that a
// thumbnail let go before its read was never read; and whether a picture's
// pixels are still on their way, asked without waiting for them.
#pragma once

#include "platform/pictures/picture.h"

namespace forms::testing {

int ThumbnailReadsBegun();
bool PixelsStillComing(const Picture& picture);

}  // namespace forms::testing
