#include "picture_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "errors.h"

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
    case ENOTDIR: Raise(kErrPathNotFound);
    case EACCES:
    case EPERM: Raise(kErrPermissionDenied);
    case ENOMEM: Raise(kErrOutOfMemory);
    default: Raise(kErrPathFileAccess);
  }
}

struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

MappedPictureFile::MappedPictureFile(const std::string& path) {
  // O_NONBLOCK so that a FIFO or device named by mistake cannot hang us.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) RaiseForErrno(errno, path);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) RaiseForErrno(errno, path);
  if (S_ISDIR(st.st_mode)) Raise(kErrPathFileAccess);
  if (!S_ISREG(st.st_mode)) Raise(kErrPathFileAccess);
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ == 0) return;
  // Small files are mapped in one go; large ones page in as the decoder
  // walks them, and are dropped behind it.
  constexpr std::size_t kPopulateBelow = 8u << 20;
  const int populate = size_ < kPopulateBelow ? MAP_POPULATE : 0;
  void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | populate, file.fd, 0);
  if (p == MAP_FAILED) RaiseForErrno(errno, path);
  ::madvise(p, size_, MADV_SEQUENTIAL);
  data_ = static_cast<const std::uint8_t*>(p);
  if (!populate) std::swap(fd_, file.fd);
}

MappedPictureFile::~MappedPictureFile() {
  if (data_) ::munmap(const_cast<std::uint8_t*>(data_), size_);
  if (fd_ >= 0) ::close(fd_);
}

std::size_t MappedPictureFile::Read(std::size_t offset, std::span<std::uint8_t> into) const noexcept {
  std::size_t have = 0;
  while (fd_ >= 0 && have < into.size()) {
    const ssize_t n = ::pread(fd_, into.data() + have, into.size() - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of the file, or it cannot be read: what we have is the file
    have += static_cast<std::size_t>(n);
  }
  return have;
}

void MappedPictureFile::Release(std::size_t offset, std::size_t size) const noexcept {
  if (!data_ || offset >= size_) return;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t last = std::min(offset + size, size_) / page * page;
  if (last > first) ::madvise(const_cast<std::uint8_t*>(data_) + first, last - first, MADV_DONTNEED);
}

}  // namespace forms
