// Inside the layer: how much room a process limit leaves for more threads.
#pragma once

namespace forms {

// How many more threads, up to `wanted`, can run beside those of this
// process now. A limit on a user's processes (ulimit -u, prlimit --nproc)
// counts every thread the user runs on the machine. Where such a limit is
// small (below a few thousand), this starts up to `wanted` threads, which
// wait until the last has started, and ends them; otherwise it starts none
// and answers `wanted`.
unsigned StartableThreads(unsigned wanted);

}  // namespace forms
