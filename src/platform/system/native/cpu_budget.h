// Inside the layer: how many threads the work of one picture or one page of
// thumbnails may use.
#pragma once

namespace forms {

// The CPUs this process may run on: those its affinity mask allows
// (taskset, a container's cpuset), fewer where a CPU quota of its control
// group (a container's limit) gives it less time than that; at least 1.
// Read once, when first asked: every thread count in the program is sized
// from it.
unsigned UsableCpus();

// The same, read afresh (for tests, which change their affinity).
unsigned ReadUsableCpus();

}  // namespace forms
