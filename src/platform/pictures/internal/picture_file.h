// A picture file opened for reading, and the decoder's source of its bytes.
// Its bytes are always copied out of the file, never mapped: a mapped file
// that another program truncates while it is read ends the process with a
// bus error, where a copy simply comes back short.
#pragma once

#include "platform/internal_only.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/pictures/bmp/bitmap_source.h"

namespace forms {

class PictureFile final : public bmp::ByteSource {
 public:
  // Raises 53 for a missing file, and the run time's error for a folder or
  // a file that cannot be read. Closed on the thread that opened it.
  explicit PictureFile(const std::string& path);
  ~PictureFile() override;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // Which file was opened and in what state, as the opened file said: the
  // same identity twice means the same bytes, as far as the system tells.
  struct Identity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Identity&) const = default;
  };
  const Identity& identity() const noexcept { return identity_; }

  // The size when the file was opened; less when a small file, read whole
  // at once, had shrunk by then.
  std::size_t size() const noexcept override { return size_; }

  // Small files are read whole when they are opened and then read in place.
  // Large ones are read in pieces copied into the reader's scratch, as the
  // decoder walks them, so that no more of them is in memory at once than
  // the decoding threads' scratch. A read comes back short where the file
  // ends, or where it has shrunk since it was opened. Safe from any thread.
  std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t> scratch) const override;

  // [offset, offset + length) of the file, fewer bytes where it ends: in
  // place for a small file, otherwise read into `storage`, which must then
  // outlive the bytes given.
  std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t length, std::vector<std::uint8_t>& storage) const;

 private:
  void ReadWhole(int fd, const std::string& path);

  Identity identity_;
  std::size_t size_ = 0;
  const std::uint8_t* whole_ = nullptr;      // a small file's bytes
  bool usesThreadBuffer_ = false;            // in the thread's kept buffer
  std::unique_ptr<std::uint8_t[]> ownCopy_;  // or in one of its own
  int fd_ = -1;                              // kept open for large files
};

}  // namespace forms
