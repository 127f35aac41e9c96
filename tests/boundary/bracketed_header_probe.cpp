// Program code that climbs into the layer's Qt side in angle brackets, which
// a reading of the quoted includes alone passes: must not build.
#include <shell/../platform/system/native/cpu_budget.h>

unsigned ProbeThreads();
unsigned ProbeThreads() { return forms::UsableCpus(); }
