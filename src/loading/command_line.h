#pragma once

#include <string>

namespace pixmora {

// `pixmora FILE`: FILE is shown as a drop of it would show it.
void ShowCommandLineFile(const std::string& path);

}  // namespace pixmora
