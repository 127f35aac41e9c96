#include "platform/system/internal/checked_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace forms {

CheckedFile ReadCheckedFile(const std::string& path, std::size_t maxBytes) {
  CheckedFile file;
  if (path.empty() || path.find('\0') != std::string::npos) return file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    file.outcome = errno == ENOENT || errno == ENOTDIR ? FileRead::kAbsent : FileRead::kUnreadable;
    // A pipe's other end or a device's driver may refuse the open itself.
    if (errno == ENXIO || errno == ENODEV) file.outcome = FileRead::kNotAFile;
    return file;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    file.outcome = FileRead::kUnreadable;
  } else if (!S_ISREG(info.st_mode)) {
    file.outcome = FileRead::kNotAFile;
  } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
    file.outcome = FileRead::kTooLarge;
  } else {
    // Room for what the file holds and one byte more, which tells a file
    // that grew while being read; more room only while it still grows.
    const std::size_t limit = maxBytes + 1;
    file.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    file.outcome = FileRead::kRead;
    for (;;) {
      if (got == file.bytes.size()) {
        if (got == limit) break;
        file.bytes.resize(std::min(limit, 2 * got));
      }
      const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) file.outcome = FileRead::kUnreadable;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) file.outcome = FileRead::kTooLarge;
    file.bytes.resize(file.outcome == FileRead::kRead ? got : 0);
  }
  ::close(fd);
  return file;
}

}  // namespace forms
