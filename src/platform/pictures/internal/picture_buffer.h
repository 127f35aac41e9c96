// Pixel memory for a decoded picture, handed to QImage without a copy.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

namespace forms {

// Large buffers are zeroed, page-aligned memory from the kernel, so that
// pixels that come out transparent need not be written. Small ones come
// from the heap, whose memory is already mapped
// and passes from one picture to the next, where fresh pages would each cost
// a fault and a clearing; they are not zeroed.
class PictureBuffer {
 public:
  // Raises 7 when the memory cannot be had.
  explicit PictureBuffer(std::size_t bytes);
  ~PictureBuffer();
  PictureBuffer(const PictureBuffer&) = delete;
  PictureBuffer& operator=(const PictureBuffer&) = delete;

  std::uint32_t* pixels() const noexcept { return static_cast<std::uint32_t*>(data_); }
  bool zeroed() const noexcept { return !heap_; }

  // Gives the memory to a QImage that frees it when the last copy goes.
  QImage IntoImage(int width, int height, QImage::Format format);

 private:
  void* data_ = nullptr;
  std::size_t length_ = 0;
  bool heap_ = false;
};

}  // namespace forms
