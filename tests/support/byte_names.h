// Qt removes a folder through its entries' names as text, so it cannot remove
// an entry whose name is not UTF-8 (QTemporaryDir leaves it behind): a test
// that makes such names removes them itself, by their bytes.
#pragma once

#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <utility>

namespace pixmora_test {

// Removes `path` and everything below it.
inline void RemoveByBytes(const std::string& path) {
  ::nftw(
      path.c_str(), [](const char* entry, const struct stat*, int, FTW*) { return ::remove(entry); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

// Removes `path` and everything below it when the scope ends, however it ends.
class RemovedByBytes {
 public:
  explicit RemovedByBytes(std::string path) : path_(std::move(path)) {}
  ~RemovedByBytes() { RemoveByBytes(path_); }
  RemovedByBytes(const RemovedByBytes&) = delete;
  RemovedByBytes& operator=(const RemovedByBytes&) = delete;

 private:
  std::string path_;
};

}  // namespace pixmora_test
