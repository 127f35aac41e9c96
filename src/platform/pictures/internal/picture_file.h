// A picture file in memory, mapped read-only: the decoder reads it in
// place, and the pages it has finished with can be dropped as it goes.
// Small files read side by side on several threads are copied instead.
#pragma once

#include "platform/internal_only.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace forms {

class MappedPictureFile {
 public:
  // kSideBySide: other threads are reading files at the same time. Such a
  // file is closed on the thread that opened it.
  enum class Reading { kAlone, kSideBySide };

  // Raises 53 for a missing file, and the run time's error for a folder or
  // a file that cannot be read.
  explicit MappedPictureFile(const std::string& path, Reading reading = Reading::kAlone);
  ~MappedPictureFile();
  MappedPictureFile(const MappedPictureFile&) = delete;
  MappedPictureFile& operator=(const MappedPictureFile&) = delete;

  std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }

  // Large files can also be read in pieces, which keeps the pieces out of
  // the process's memory: the kernel maps a mapped file in pieces of up to
  // 2 MB, which, held by each decoding thread, would add up beside the
  // picture. Copies bytes from `offset` into `into`; gives how many it
  // copied, fewer when the file ends (or has shrunk) there. Safe from any
  // thread.
  bool reads_in_pieces() const noexcept { return fd_ >= 0; }
  std::size_t Read(std::size_t offset, std::span<std::uint8_t> into) const noexcept;

  // Lets the kernel drop the whole pages inside [offset, offset + size): they
  // will not be read again, and they would otherwise count against the
  // process beside the decoded picture. Safe from any thread.
  void Release(std::size_t offset, std::size_t size) const noexcept;

 private:
  void Copy(int fd, const std::string& path);
  bool IsCopy() const noexcept;

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int fd_ = -1;                              // kept open for large files
  bool usesThreadBuffer_ = false;            // a copy in the thread's kept buffer
  std::unique_ptr<std::uint8_t[]> ownCopy_;  // or one of its own
};

}  // namespace forms
