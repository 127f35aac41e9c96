// The folder a chosen file sits in, as the open command stores it.
#pragma once

#include <string>

namespace pixmora {

// The path up to and including its last '/'; "" without one; "ERROR" for a
// path of 20 or more separators.
std::string GetFolderPart(const std::string& path);

}  // namespace pixmora
