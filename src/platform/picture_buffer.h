// Pixel memory for a decoded picture, handed to QImage without a copy.
#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace forms {

// Zeroed, page-aligned memory from the kernel. Large buffers ask for huge
// pages: faulting in fresh 4 KB pages costs more than decoding into them.
class PictureBuffer {
 public:
  // Raises 7 when the memory cannot be had.
  explicit PictureBuffer(std::size_t bytes);
  ~PictureBuffer();
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  std::uint32_t* pixels() const noexcept { return static_cast<std::uint32_t*>(data_); }

  // Gives the memory to a QImage that frees it when the last copy goes.
  QImage IntoImage(int width, int height, QImage::Format format);

 private:
  void* data_ = nullptr;
  std::size_t length_ = 0;
};

}  // namespace forms
