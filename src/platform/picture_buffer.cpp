/*
 * Maps anonymous memory for pixels, with a separate path for sizes from 2 MB up. The buffer owns
 * the mapping until IntoImage passes it to a QImage, whose cleanup call then unmaps it.
 */
#include "picture_buffer.h"

#include <sys/mman.h>

#include <utility>

#include "errors.h"

namespace forms {
namespace {

constexpr std::size_t kHugePage = 2u << 20;

struct Mapping {
  void* data;
  std::size_t length;
};

void Unmap(void* info) {
  auto* m = static_cast<Mapping*>(info);
  ::munmap(m->data, m->length);
  delete m;
}

}  // namespace

PictureBuffer::PictureBuffer(std::size_t bytes) {
  // mmap refuses a length of zero.
  if (bytes == 0) bytes = 1;
  if (bytes < kHugePage) {
    length_ = bytes;
    // Faulting the pages in all at once costs a fraction of one fault each.
    data_ = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (data_ == MAP_FAILED) {
      data_ = nullptr;
      Raise(kErrOutOfMemory);
    }
    return;
  }
  // Huge pages need 2 MB alignment: map one huge page more, trim both ends.
  length_ = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // For 3 MB, length_ is 4 MB and 6 MB are mapped. If that starts at 5 MB, the aligned start is 6
  // MB, and 1 MB is trimmed from each end.
  const std::size_t padded = length_ + kHugePage;
  void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) Raise(kErrOutOfMemory);
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::size_t tail = start + padded - (aligned + length_);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + length_), tail);
  data_ = reinterpret_cast<void*>(aligned);
  ::madvise(data_, length_, MADV_HUGEPAGE);
}

PictureBuffer::~PictureBuffer() {
  if (data_) ::munmap(data_, length_);
}

QImage PictureBuffer::IntoImage(int width, int height, QImage::Format format) {
  // Ownership leaves the buffer here, so its destructor finds null and pixels() returns null from
  // now on. The caller's size must cover width * 4 * height bytes.
  auto* mapping = new Mapping{std::exchange(data_, nullptr), length_};
  QImage image(static_cast<uchar*>(mapping->data), width, height, static_cast<qsizetype>(width) * 4, format,
               Unmap, mapping);
  if (image.isNull()) {
    // A null image has not taken the mapping over.
    Unmap(mapping);
    Raise(kErrOutOfMemory);
  }
  return image;
}

}  // namespace forms
