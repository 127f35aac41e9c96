// State the preview shares with the rest of the program; it outlives the
// preview window.
#pragma once

#include <array>
#include <string>

#include "platform/runtime/values.h"

namespace pixmora {

// Folder of the file last chosen in the open dialog, with its trailing '/',
// or "ERROR" for a path too deep to cut.
extern std::string FolderPath;
// The preview's page: its slots, each showing one file.
inline constexpr int kSlotsPerPage = 10;
// The full path of the file each slot shows; empty for an empty slot.
extern std::array<std::string, kSlotsPerPage> ThumbPath;
// List index of the file in slot 0. 32 bits wide: a folder may hold more
// bitmaps than a 16-bit index reaches, and paging goes on to its end.
extern forms::Long PageStart;

}  // namespace pixmora
