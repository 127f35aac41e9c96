// Helpers of the open command and the drop handler.
#pragma once

#include <string>

namespace pixmora {

// The path up to and including its last '/'; "" without one; "ERROR" for a
// path of 20 or more separators.
std::string GetFolderPart(const std::string& path);

// The not-a-bitmap message, once.
void ShowNotBitmap();

}  // namespace pixmora
