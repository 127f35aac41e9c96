/*
 * Defines the folder and page state that the preview's handlers share.
 */
#include "preview/preview_state.h"

namespace pixmora {

std::string FolderPath;
std::array<std::string, kSlotsPerPage> ThumbPath;
forms::Long PageStart = 0;

}  // namespace pixmora
