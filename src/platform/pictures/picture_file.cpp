#include "platform/pictures/internal/picture_file.h"

#include <fcntl.h>
#include <sys/mman.h>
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

// Below this a file read side by side with others is copied rather than
// mapped. A mapping is quicker alone, but setting one up and tearing it down
// takes the whole process's memory map for itself: a page of thumbnails
// mapping ten small files at once waited for that longer than it decoded.
constexpr std::size_t kCopyBelow = 2u << 20;

// Where a thread copies its small files: kept for the thread's next file,
// so a copy costs neither an allocation nor fresh pages. Untouched pages of
// it take no memory.
struct CopyBuffer {
  std::unique_ptr<std::uint8_t[]> bytes;
  bool inUse = false;
};
thread_local CopyBuffer threadCopyBuffer;

struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

PictureFile::PictureFile(const std::string& path, Reading reading) {
  // O_NONBLOCK so that a FIFO or device named by mistake cannot hang us.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) RaiseForErrno(errno, path);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) RaiseForErrno(errno, path);
  if (S_ISDIR(st.st_mode)) Raise(kErrPathFileAccess);
  if (!S_ISREG(st.st_mode)) Raise(kErrPathFileAccess);
  size_ = static_cast<std::size_t>(st.st_size);
  identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
               static_cast<std::uint64_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
               static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
  if (size_ == 0) return;
  if (reading == Reading::kSideBySide && size_ < kCopyBelow) {
    Copy(file.fd, path);
    return;
  }
  // Files of a few megabytes are mapped in one go; large ones page in as
  // the decoder walks them, and are dropped behind it.
  constexpr std::size_t kPopulateBelow = 8u << 20;
  const int populate = size_ < kPopulateBelow ? MAP_POPULATE : 0;
  void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | populate, file.fd, 0);
  if (p == MAP_FAILED) RaiseForErrno(errno, path);
  ::madvise(p, size_, MADV_SEQUENTIAL);
  data_ = static_cast<const std::uint8_t*>(p);
  if (!populate) std::swap(fd_, file.fd);
}

void PictureFile::Copy(int fd, const std::string& path) {
  CopyBuffer& kept = threadCopyBuffer;
  std::uint8_t* into = nullptr;
  if (!kept.inUse) {
    if (!kept.bytes) kept.bytes.reset(new std::uint8_t[kCopyBelow]);
    kept.inUse = true;
    usesThreadBuffer_ = true;
    into = kept.bytes.get();
  } else {  // another file of this thread holds it
    ownCopy_.reset(new std::uint8_t[size_]);
    into = ownCopy_.get();
  }
  data_ = into;
  std::size_t have = 0;
  while (have < size_) {
    const ssize_t n = ::pread(fd, into + have, size_ - have, static_cast<off_t>(have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      if (usesThreadBuffer_) kept.inUse = false;  // no destructor runs for a constructor that raises
      RaiseForErrno(err, path);
    }
    if (n == 0) break;  // the file shrank since we looked: what is there is the file
    have += static_cast<std::size_t>(n);
  }
  size_ = have;
}

bool PictureFile::IsCopy() const noexcept { return usesThreadBuffer_ || ownCopy_; }

PictureFile::~PictureFile() {
  if (usesThreadBuffer_)
    threadCopyBuffer.inUse = false;
  else if (data_ && !ownCopy_)
    ::munmap(const_cast<std::uint8_t*>(data_), size_);
  if (fd_ >= 0) ::close(fd_);
}

std::span<const std::uint8_t> PictureFile::Read(std::size_t offset, std::span<std::uint8_t> scratch) const {
  if (fd_ < 0) return offset < size_ ? bytes().subspan(offset) : std::span<const std::uint8_t>{};
  // Pages of the scratch the process has not touched yet would each be
  // faulted in from inside pread's copy, which costs far more than touching
  // them here first: a third more time for a large 8-bit picture.
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  for (std::size_t at = 0; at < scratch.size(); at += page) scratch[at] = 0;
  std::size_t have = 0;
  while (have < scratch.size()) {
    const ssize_t n = ::pread(fd_, scratch.data() + have, scratch.size() - have, static_cast<off_t>(offset + have));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end of the file, or it cannot be read: what we have is the file
    have += static_cast<std::size_t>(n);
  }
  return scratch.first(have);
}

void PictureFile::Release(std::size_t offset, std::size_t length) const noexcept {
  // Pieces read with pread never fault the mapping in: nothing to drop.
  if (!data_ || IsCopy() || fd_ >= 0 || offset >= size_) return;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t first = (offset + page - 1) / page * page;
  const std::size_t last = std::min(offset + length, size_) / page * page;
  if (last > first) ::madvise(const_cast<std::uint8_t*>(data_) + first, last - first, MADV_DONTNEED);
}

}  // namespace forms
