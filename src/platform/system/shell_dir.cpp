#include "platform/system/shell_dir.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/system/internal/shell_observer.h"

extern char** environ;

namespace forms {

namespace {

// A zero byte would silently cut the path short and name another file.
void CheckPathArgument(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) Raise(kErrInvalidCall);
}

// The parts of `path` between its slashes, last first.
std::vector<std::string> PartsLastFirst(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin) parts.push_back(path.substr(begin, end - begin));
    if (slash == std::string::npos) break;
    end = slash;
  }
  return parts;
}

// Whether someone other than this user and root could put another program
// where the absolute `path` leads: every folder on the way, every link and the
// file itself must belong to one of them, the file must be written by its
// owner alone, and a folder written by others too must have the sticky bit,
// which lets each user replace only the entries they own. Links are followed
// part by part, so the folders they lead through are looked at as well.
bool OthersMayReplace(const std::string& path) {
  const uid_t self = ::geteuid();
  const auto trusted = [self](const struct stat& st) { return st.st_uid == 0 || st.st_uid == self; };
  const auto writtenByOthers = [](const struct stat& st) { return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0; };
  const auto folderIsSafe = [&](const struct stat& st) {
    return trusted(st) && (!writtenByOthers(st) || (st.st_mode & S_ISVTX));
  };

  struct stat st;
  if (::stat("/", &st) != 0 || !folderIsSafe(st)) return true;
  std::vector<std::string> pending = PartsLastFirst(path);
  std::string at;  // the folder reached so far, "" for the root
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.back());
    pending.pop_back();
    if (part == ".") continue;
    if (part == "..") {
      at.erase(at.empty() ? 0 : at.rfind('/'));
      continue;
    }
    std::string next = at;
    next.append("/").append(part);
    if (::lstat(next.c_str(), &st) != 0 || !trusted(st)) return true;
    if (S_ISLNK(st.st_mode)) {
      if (++links > 40) return true;
      std::vector<char> target(static_cast<std::size_t>(st.st_size) + 1);
      const ssize_t length = ::readlink(next.c_str(), target.data(), target.size());
      if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return true;
      const std::string to(target.data(), static_cast<std::size_t>(length));
      if (to[0] == '/') at.clear();
      for (std::string& p : PartsLastFirst(to)) pending.push_back(std::move(p));
      continue;
    }
    if (S_ISDIR(st.st_mode) ? !folderIsSafe(st) : writtenByOthers(st)) return true;
    at = std::move(next);
  }
  return false;
}

// Starts exactly `path`, with no arguments and no shell, by its bytes (Qt's
// process start takes text, where a byte that is not UTF-8 would name
// another file). The program runs in a grandchild that the system adopts, so
// nothing is left here to wait for it. Returns its id, or -1 when it could
// not be started.
long long StartDetached(const std::string& path) {
  // Everything the children use is made before fork: in a process with
  // threads, only async-signal-safe calls are allowed after it.
  char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
  int started[2], failed[2];
  if (::pipe2(started, O_CLOEXEC) != 0) return -1;
  if (::pipe2(failed, O_CLOEXEC) != 0) {
    ::close(started[0]), ::close(started[1]);
    return -1;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // its own session: a terminal's hangup or Ctrl+C here does not end it
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      struct sigaction normal {};
      normal.sa_handler = SIG_DFL;
      ::sigaction(SIGPIPE, &normal, nullptr);  // Qt ignores it in this process
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execve(path.c_str(), argv, environ);
      const int error = errno;
      (void)!::write(failed[1], &error, sizeof error);
      ::_exit(127);
    }
    (void)!::write(started[1], &grandchild, sizeof grandchild);
    ::_exit(0);
  }
  ::close(started[1]);
  ::close(failed[1]);
  pid_t grandchild = -1;
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (::read(started[0], &grandchild, sizeof grandchild) != sizeof grandchild) grandchild = -1;
    // Closed without a word once the program has replaced the grandchild.
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(failed[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got != 0) grandchild = -1;
  }
  ::close(started[0]);
  ::close(failed[0]);
  return grandchild > 0 ? grandchild : -1;
}

std::function<void(long long)>& shellObserver() {
  static std::function<void(long long)> observer;
  return observer;
}
}  // namespace

double Shell(const std::string& path, int windowStyle) {
  (void)windowStyle;
  CheckPathArgument(path);
  // Only an absolute path: a bare name would be looked up in PATH, and a
  // relative one would let the current folder, wherever the program was
  // started from, choose what runs.
  if (path[0] != '/') Raise(kErrFileNotFound);
  struct stat program;
  if (::stat(path.c_str(), &program) != 0) Raise(kErrFileNotFound);
  if (!S_ISREG(program.st_mode) || ::access(path.c_str(), X_OK) != 0) Raise(kErrInvalidCall);
  if (OthersMayReplace(path)) Raise(kErrPermissionDenied);
  const long long pid = StartDetached(path);
  if (pid < 0) Raise(kErrInvalidCall);
  if (shellObserver()) shellObserver()(pid);
  return static_cast<double>(pid);
}

std::string Dir(const std::string& path) {
  CheckPathArgument(path);
  struct stat file;
  if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return {};
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ObserveShellStarts(std::function<void(long long pid)> started) { shellObserver() = std::move(started); }

}  // namespace forms
