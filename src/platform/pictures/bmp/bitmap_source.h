// Where the decoder gets a file's bytes. It asks one way, whatever holds
// them: a whole file in memory, or reads from an open file into memory the
// decoder lends for the purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace bmp {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // The file's size when it was measured. Reads may find it shorter: a file
  // can shrink while it is read.
  virtual std::size_t size() const noexcept = 0;

  // The file's bytes from `offset`, as many as `scratch` holds; fewer means
  // the file ends there (none: it ends at or before `offset`). A source that
  // reads the file copies them into `scratch`; one that holds them already
  // gives its own, and may give more than asked, up to the end of the file.
  // They stay valid until the next read into the same scratch. Called from
  // several threads at once, each with its own scratch.
  virtual std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t> scratch) const = 0;

 protected:
  ByteSource() = default;
  ByteSource(const ByteSource&) = default;
  ByteSource& operator=(const ByteSource&) = default;
};

// A file wholly in memory, read in place.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}

  std::size_t size() const noexcept override { return bytes_.size(); }
  std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t>) const override {
    return offset < bytes_.size() ? bytes_.subspan(offset) : std::span<const std::uint8_t>{};
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace bmp
