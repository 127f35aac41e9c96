#include "platform/system/native/thread_headroom.h"

#include <sys/resource.h>
#include <unistd.h>

#include <latch>
#include <system_error>
#include <thread>
#include <vector>

namespace forms {
namespace {

constexpr rlim_t kTriedBelow = 4096;

}  // namespace

unsigned StartableThreads(unsigned wanted) {
  rlimit limit{};
  // The system does not hold the real root user to the limit; a limit in
  // the thousands, as desktops have, is not tried: starting threads to see
  // costs a start-up about 50 microseconds a thread.
  if (::getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur >= kTriedBelow || ::getuid() == 0) return wanted;
  // Each thread stays until all are started: one that ended at once would
  // give its place to the next and hide the limit.
  std::latch release(1);
  std::vector<std::jthread> started;
  started.reserve(wanted);
  try {
    while (started.size() < wanted) started.emplace_back([&release] { release.wait(); });
  } catch (const std::system_error&) {
  }
  release.count_down();
  return static_cast<unsigned>(started.size());
}

}  // namespace forms
