#include "platform/pictures/internal/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/runtime/errors.h"

namespace forms {
namespace {

[[noreturn]] void RaiseForErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      // A missing folder on the way is "path not found", not a missing file.
      const std::size_t slash = path.find_last_of('/');
      struct stat st {};
      if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &st) != 0)
        Raise(kErrPathNotFound);
      Raise(kErrFileNotFound);
    }
    case ENOTDIR:
      Raise(kErrPathNotFound);
    case EACCES:
    case EPERM:
      Raise(kErrPermissionDenied);
    case ENOMEM:
      Raise(kErrOutOfMemory);
    default:
      Raise(kErrPathFileAccess);
  }
}

struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

PictureFile::PictureFile(const std::string& path) {
  // The system would read the name only up to a zero byte, and so open
  // another file than the one named.
  if (path.find('\0') != std::string::npos) Raise(kErrFileNotFound);
  // O_NONBLOCK so that a FIFO or device named by mistake cannot hang us.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) RaiseForErrno(errno, path);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) RaiseForErrno(errno, path);
  if (!S_ISREG(st.st_mode)) Raise(kErrPathFileAccess);
  size_ = static_cast<std::size_t>(st.st_size);
  identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::uint64_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
               static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  std::swap(fd_, file.fd);
}

PictureFile::~PictureFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::span<const std::uint8_t> PictureFile::Read(std::size_t offset, std::span<std::uint8_t> scratch) const {
  // Pages of the scratch the process has not touched yet would each be
  // faulted in from inside pread's copy, which costs far more than touching
  // them here first: a third more time for a large 8-bit picture.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t at = 0; at < scratch.size(); at += page) scratch[at] = 0;
  std::size_t have = 0;
  while (have < scratch.size()) {
    const ssize_t n = ::pread(fd_, scratch.data() + have, scratch.size() - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of the file, or it cannot be read further: what we have is the file
    have += static_cast<std::size_t>(n);
  }
  return scratch.first(have);
}

std::span<const std::uint8_t> PictureFile::Bytes(std::size_t offset, std::size_t length,
                                                 std::vector<std::uint8_t>& storage) const {
  if (offset >= size_) return {};
  storage.resize(std::min(length, size_ - offset));
  return Read(offset, storage);
}

}  // namespace forms
