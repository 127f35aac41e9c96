// Inside the layer: start-up's threads under a limit on the user's
// processes (ulimit -u, prlimit --nproc), which counts every thread.
#pragma once

namespace forms {

// Before the application object: whether reading the font configuration
// ahead of need leaves room for the toolkit's own threads.
bool RoomToReadFontsAhead();

// Once the application object is made. The toolkit shows windows with the
// help of threads it starts on demand (the session bus's, the painting
// helpers that share a large drawing between them), and waits for ever for
// one it could not start. Ends the program, with a line on standard error
// and status 1, when there is no room for the least it needs on a display;
// where the limit leaves room for fewer painting helpers than the toolkit
// would start, it makes as many as fit now, for good, and lets it have no
// more. Returns whether there is room besides to connect the session bus
// ahead of need.
bool SettleToolkitThreads();

}  // namespace forms
