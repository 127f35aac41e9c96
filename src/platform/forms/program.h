// Program start: the application object, the command line, the Japanese
// translation of the toolkit's own dialogs, then the event loop until the
// last window is unloaded.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace forms {

// `start` gets the files named on the command line, made absolute, as the
// bytes they were given as.
int RunProgram(int argc, char** argv, const std::function<void(const std::vector<std::string>& files)>& start);

}  // namespace forms
