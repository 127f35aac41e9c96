// Inside the layer: the session bus connection, made ahead of need.
#pragma once

#include <thread>

namespace forms {

// Connects to the desktop's session bus on a thread of its own, at once.
// The toolkit's screen-reader support asks the bus on the main thread as the
// first window is shown, and waits for the answer; with no session bus it
// first tries to start one, which takes longer still. Once connected (or
// known to be absent), the toolkit's own call finds the connection made.
// Needs the application object, and must end before it does: the thread is
// joined when the returned object goes.
std::jthread WarmUpSessionBus();

}  // namespace forms
