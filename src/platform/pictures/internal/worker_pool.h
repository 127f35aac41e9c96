// Threads kept for the whole run, for reading files off the user-interface
// thread. Starting and ending a thread costs about as much as decoding a
// small bitmap, and every thread that ends unmaps its stack, which stops
// all the others for a moment: a page of ten small thumbnails paid more
// for its threads than for its pictures.
#pragma once

#include <functional>

namespace forms {

// Runs `job` on one of the kept threads as soon as one is free, or here and
// now when no thread can be started. A job must not throw, nor wait for
// another job.
void PostToWorkers(std::function<void()> job);

// How many jobs can run side by side.
unsigned WorkerCount();

}  // namespace forms
