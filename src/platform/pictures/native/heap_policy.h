// How the C library's allocator keeps the memory of small pictures. Set
// once at start-up, before any thread allocates.
#pragma once

namespace forms {

void KeepHeapForPictures();

}  // namespace forms
