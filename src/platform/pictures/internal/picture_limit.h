// How much memory one decoded picture may take.
#pragma once

#include <cstddef>

namespace forms {

// 1 GiB unless PIXMORA_PICTURE_MEMORY_MB says otherwise (in MiB, read on
// every load so a test or a user can change it while the program runs).
std::size_t PictureMemoryLimit();

}  // namespace forms
