// Who wants to hear of the processes Shell starts (a test waits for them to
// end before it looks for what they left behind).
#pragma once

#include <functional>

namespace forms {

// `started` hears the id of every process Shell starts from now on; an empty
// function stops it.
void ObserveShellStarts(std::function<void(long long pid)> started);

}  // namespace forms
