// Test hooks of Shell: the ids of the processes it starts, so that a test can
// wait for them to end before it looks for what they left behind.
#pragma once

#include <functional>

namespace forms::testing {

// `started` hears the id of every process Shell starts from now on; an empty
// function stops the watch.
void WatchShell(std::function<void(long long pid)> started);

}  // namespace forms::testing
