// Work split into parts that run side by side, each on a thread of its own
// where one can be had: the decoder's bands, and the pictures layer's
// stretches of a file read into reduced rows.
#pragma once

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace bmp {

// Runs part(i) for every i < parts and waits for them all, the calling
// thread taking part 0 and any part no thread could be started for. What a
// part throws (memory running out) is thrown here once all have ended, as
// it would be on one thread: on a thread of its own it would end the
// program.
template <class Part>
void RunParts(unsigned parts, Part&& part) {
  std::vector<std::exception_ptr> thrown(parts);
  auto run = [&](unsigned i) {
    try {
      part(i);
    } catch (...) {
      thrown[i] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  std::vector<unsigned> here{0};
  workers.reserve(parts);
  here.reserve(parts);
  for (unsigned i = 1; i < parts; ++i) {
    try {
      workers.emplace_back(run, i);
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  for (const unsigned i : here) run(i);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& error : thrown)
    if (error) std::rethrow_exception(error);
}

}  // namespace bmp
