#include "platform/pictures/internal/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/system/native/cpu_budget.h"

namespace forms {
namespace {

// Enough for a page of ten thumbnails at once.
constexpr unsigned kMaxWorkers = 10;

class Pool {
 public:
  Pool() {
    // One for each CPU the process may use: more only wait for a CPU, and
    // add their memory to the page's.
    const unsigned wanted = std::clamp(UsableCpus(), 1u, kMaxWorkers);
    for (unsigned i = 0; i < wanted; ++i) {
      try {
        std::thread([this] { Serve(); }).detach();
        ++started_;
      } catch (const std::system_error&) {
        break;  // run with what we have, or on the caller's thread
      }
    }
  }

  void Post(std::function<void()> job) {
    if (started_ == 0) {
      job();
      return;
    }
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }

  unsigned Count() const { return std::max(started_, 1u); }

 private:
  [[noreturn]] void Serve() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  unsigned started_ = 0;
};

// Never destroyed: its threads wait on it until the process ends, and the
// work given to them is waited for by whoever gave it.
Pool& Shared() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

void PostToWorkers(std::function<void()> job) { Shared().Post(std::move(job)); }

unsigned WorkerCount() { return Shared().Count(); }

}  // namespace forms
