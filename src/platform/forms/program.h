// Program start: the application object, the command line, the Japanese
// translation of the toolkit's own dialogs, then the event loop until the
// last window is unloaded.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace forms {

// `showWindows` shows the program's first window. Once it is on the screen,
// drawn with its menu bar, `openFiles` gets the files named on the command
// line, made absolute, as the bytes they were given as: a long first load
// then runs in a window the user can already see.
int RunProgram(int argc, char** argv, const std::function<void()>& showWindows,
               const std::function<void(const std::vector<std::string>& files)>& openFiles);

}  // namespace forms
