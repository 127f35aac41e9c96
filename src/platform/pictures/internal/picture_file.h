// A picture file opened for reading, and the decoder's source of its bytes.
// Its bytes are always copied out of the file, never mapped: a mapped file
// that another program truncates while it is read ends the process with a
// bus error, where a copy simply comes back short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/pictures/bmp/bitmap_source.h"

namespace forms {

class PictureFile final : public bmp::ByteSource {
 public:
  // Raises 53 for a missing file, and the run time's error for a folder or
  // a file that cannot be read.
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

  // The size when the file was opened.
  std::size_t size() const noexcept override { return size_; }

  // Pieces of the file copied into the reader's scratch as the decoder walks
  // it: no more of it is in memory at once than the decoding threads'
  // scratch, which stays in the processor's cache, and opening the file
  // reads nothing, so a second read that finds its pixels already decoded
  // costs only the open. A read comes back short where the file ends, or
  // where it has shrunk since it was opened. Safe from any thread.
  std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t> scratch) const override;

  // [offset, offset + length) of the file read into `storage`, fewer bytes
  // where it ends.
  std::span<const std::uint8_t> Bytes(std::size_t offset, std::size_t length, std::vector<std::uint8_t>& storage) const;

 private:
  Identity identity_;
  std::size_t size_ = 0;
  int fd_ = -1;
};

}  // namespace forms
