// A picture file in memory. Large files are mapped read-only: the decoder
// reads them in place, and the pages it has finished with can be dropped as
// it goes. Small files are read: one copy costs less than setting up and
// tearing down a mapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace forms {

class MappedPictureFile {
 public:
  // Raises 53 for a missing file, and the run time's error for a folder or
  // a file that cannot be read.
  explicit MappedPictureFile(const std::string& path);
  ~MappedPictureFile();
  MappedPictureFile(const MappedPictureFile&) = delete;
  MappedPictureFile& operator=(const MappedPictureFile&) = delete;

  std::span<const std::uint8_t> bytes() const noexcept { return {data_, size_}; }

  // Lets the kernel drop the whole mapped pages inside [offset, offset +
  // size): they will not be read again, and they would otherwise count
  // against the process beside the decoded picture. Safe from any thread.
  void Release(std::size_t offset, std::size_t size) const noexcept;

 private:
  void Read(int fd, const std::string& path);

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::unique_ptr<std::uint8_t[]> read_;  // the bytes of a small file, else empty
};

}  // namespace forms
