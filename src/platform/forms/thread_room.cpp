#include "platform/forms/internal/thread_room.h"

#include <algorithm>

#include <QSemaphore>
#include <QThreadPool>

#include "platform/forms/internal/display_start.h"
#include "platform/system/native/thread_headroom.h"

namespace forms {
namespace {

// The window system's threads, the least the toolkit needs to show a
// window, and ours that reads the fonts ahead (which may still be at it
// when the room left is looked at again).
constexpr unsigned kRoomToReadFontsAhead = kWindowSystemThreadsAtMost + kThreadsToShowWindows + 1;
// The session bus's thread and ours that connects it ahead.
constexpr unsigned kBusThreads = 2;
constexpr int kLongestWaitMs = 1000;

// Makes `count` painting helpers now and keeps them: each one holds its
// place until all have started, so that none is handed the next one's work.
void KeepPaintingHelpers(unsigned count) {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(static_cast<int>(count));
  QSemaphore started;
  QSemaphore release;
  for (unsigned i = 0; i < count; ++i)
    pool->start([&started, &release] {
      started.release();
      release.acquire();
    });
  // Another program of the user may take a place in between.
  (void)started.tryAcquire(static_cast<int>(count), kLongestWaitMs);
  release.release(static_cast<int>(count));
  (void)pool->waitForDone(kLongestWaitMs);
}

}  // namespace

bool RoomToReadFontsAhead() { return StartableThreads(kRoomToReadFontsAhead) == kRoomToReadFontsAhead; }

bool SettleToolkitThreads() {
  const auto helpers = static_cast<unsigned>(std::max(QThreadPool::globalInstance()->maxThreadCount(), 1));
  const unsigned wanted = helpers + kBusThreads;
  const unsigned spare = StartableThreads(wanted);
  if (spare == wanted) return true;
  RequireRoomToShowWindows(spare);
  // One place for the session bus, the rest for painting helpers.
  if (spare > 1) KeepPaintingHelpers(spare - 1);
  return false;
}

}  // namespace forms
