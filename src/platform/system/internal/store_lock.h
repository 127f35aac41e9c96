// Inside the layer: the lock around a write of the settings file,
// "<file>.lock", taken as Qt's QLockFile takes it, so that earlier versions
// of the program (which wrote through QSettings) and this one keep out of
// each other's way: created exclusively, holding the process's id, name,
// host, machine and boot, and flock()ed while held.
//
// Unlike QLockFile, it never waits long: a lock that names a live process,
// holds text naming none, or is no lock file at all (a folder, a pipe) is
// waited for a bounded time only, and the lock file is read through a
// descriptor that cannot block.
#pragma once

#include <chrono>
#include <string>

namespace forms {

class StoreLock {
 public:
  enum class Outcome {
    kTaken,
    kBusy,         // held, or not to be judged, for all the time allowed
    kUnavailable,  // cannot be made here (a folder this user may not write)
  };

  // Tries for up to `patience`. A lock left behind (its process is gone, or
  // it has stood for half a minute, as Qt judges; or it is still empty a
  // moment after it was made, as a writer killed between making and filling
  // it leaves it) is removed and taken.
  StoreLock(std::string path, std::chrono::milliseconds patience);
  ~StoreLock();  // removes the lock, when it is still the one taken
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  Outcome outcome() const { return outcome_; }

 private:
  std::string path_;
  int fd_ = -1;
  Outcome outcome_ = Outcome::kBusy;
};

}  // namespace forms
