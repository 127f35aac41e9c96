#include "platform/system/internal/store_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QSysInfo>
#include <cerrno>
#include <ctime>
#include <thread>

namespace forms {
namespace {

using Clock = std::chrono::steady_clock;

// Qt takes a lock for left behind once it is this old, whoever holds it.
constexpr std::chrono::seconds kStaleAge{30};
// A live writer fills its lock at once; one still empty after this was left
// by a writer killed between making and filling it.
constexpr std::chrono::milliseconds kAbandonedEmpty{200};
// Between looks at a lock held by another writer.
constexpr std::chrono::milliseconds kPoll{2};

// The program a process runs, by the name of its file, as Qt names it.
QByteArray ProcessName(long long pid) {
  char target[4096];
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  QByteArray path(target, n);
  if (path.endsWith(" (deleted)")) path.chop(10);
  return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray Contents() {
  const long long pid = ::getpid();
  return QByteArray::number(pid) + '\n' + ProcessName(pid) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n' +
         QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
}

// flock() too, as Qt does: a lock whose holder still has it open can then
// not be taken from it, even by one who judged it left behind.
bool HoldNatively(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool SameFile(int fd, const std::string& path) {
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Whether the lock at `path` was left behind, read as Qt writes it: the
// holder's process id, program, host, machine and boot, a line each.
bool LeftBehind(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  char text[4096];
  ssize_t n = -1;
  // Only a lock file is ever judged: a folder or a pipe in its place is not ours to remove.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n < 0) return false;

  const auto modified = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto age = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec) - modified;
  const auto sinceChange = age < age.zero() ? -age : age;  // a clock set back makes it negative
  if (sinceChange > kStaleAge) return true;
  if (n == 0) return sinceChange > kAbandonedEmpty;

  const QList<QByteArray> lines = QByteArray(text, n).split('\n');
  bool ok = false;
  const long long pid = lines.value(0).toLongLong(&ok);
  if (!ok || pid <= 0) return false;  // not a lock of ours: waited for, and the write skipped
  const QByteArray program = lines.value(1), host = lines.value(2), machine = lines.value(3), boot = lines.value(4);
  bool sameMachine = host.isEmpty() || host == QSysInfo::machineHostName().toUtf8();
  if (!machine.isEmpty() && !QSysInfo::machineUniqueId().isEmpty())
    sameMachine = machine == QSysInfo::machineUniqueId();
  if (!sameMachine) return false;
  if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId()) return true;
  if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  // The id taken again by another program.
  const QByteArray running = ProcessName(pid);
  return !running.isEmpty() && !program.isEmpty() && running != program.mid(program.lastIndexOf('/') + 1);
}

// Removes a lock left behind, unless its holder still has it.
bool RemoveLeftBehind(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT;
  struct stat info;
  const bool removed = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && HoldNatively(fd) && SameFile(fd, path) &&
                       ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

}  // namespace

StoreLock::StoreLock(std::string path, std::chrono::milliseconds patience) : path_(std::move(path)) {
  const auto deadline = Clock::now() + patience;
  int looks = 0;
  for (;;) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      const QByteArray contents = Contents();
      if (::write(fd_, contents.constData(), static_cast<std::size_t>(contents.size())) != contents.size()) {
        // A full disk: an empty or cut lock would hold up others for nothing.
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
        outcome_ = Outcome::kUnavailable;
        return;
      }
      (void)HoldNatively(fd_);
      outcome_ = Outcome::kTaken;
      return;
    }
    if (errno != EEXIST) {
      outcome_ = Outcome::kUnavailable;
      return;
    }
    // At once again after a removal, but not for ever if one keeps coming back.
    if (++looks < 1000 && LeftBehind(path_) && RemoveLeftBehind(path_)) continue;
    if (Clock::now() >= deadline) {
      outcome_ = Outcome::kBusy;
      return;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

StoreLock::~StoreLock() {
  if (fd_ < 0) return;
  // Another writer may have taken it for left behind and made its own.
  if (SameFile(fd_, path_)) ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace forms
