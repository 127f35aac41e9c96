// Test hooks of the thumbnails: how many reads of a thumbnail's file have
// begun in this process, on any thread, so that a test can tell that a
// thumbnail let go before its read was never read.
#pragma once

#include "platform/internal_only.h"

namespace forms::testing {

int ThumbnailReadsBegun();

}  // namespace forms::testing
