// A picture file in memory, mapped read-only, and the decoder's source of
// its bytes. Small files read side by side on several threads are copied
// instead.
#pragma once

#include "platform/internal_only.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/pictures/bmp/bitmap_source.h"

namespace forms {

class PictureFile final : public bmp::ByteSource {
 public:
  // kSideBySide: other threads are reading files at the same time. Such a
  // file is closed on the thread that opened it.
  enum class Reading { kAlone, kSideBySide };

  // Raises 53 for a missing file, and the run time's error for a folder or
  // a file that cannot be read.
  explicit PictureFile(const std::string& path, Reading reading = Reading::kAlone);
  ~PictureFile() override;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }

  // Which file was opened and in what state, as the opened file said: the
  // same identity twice means the same bytes, as far as the system tells.
  struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Identity&) const = default;
  };
  const Identity& identity() const noexcept { return identity_; }

  std::size_t size() const noexcept override { return size_; }

  // Files of a few megabytes, and copies, are read in place. Large files are
  // read in pieces copied out into the reader's scratch, which keeps the
  // pieces out of the process's memory: the kernel maps a mapped file in
  // pieces of up to 2 MB, which, held by each decoding thread, would add up
  // beside the picture. A read comes back short where the file ends, or
  // where it has shrunk since it was opened. Safe from any thread.
  std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t> scratch) const override;

  // Lets the kernel drop the whole pages of the mapping inside [offset,
  // offset + length): they will not be read again, and they would otherwise
  // count against the process beside the decoded picture. Safe from any
  // thread.
  void Release(std::size_t offset, std::size_t length) const noexcept override;

 private:
  void Copy(int fd, const std::string& path);
  bool IsCopy() const noexcept;

  Identity identity_;
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  int fd_ = -1;                              // kept open for large files
  bool usesThreadBuffer_ = false;            // a copy in the thread's kept buffer
  std::unique_ptr<std::uint8_t[]> ownCopy_;  // or one of its own
};

}  // namespace forms
