#include "platform/pictures/internal/picture_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

#include "platform/runtime/errors.h"

namespace forms {
namespace {

constexpr std::size_t kHugePage = 2u << 20;

struct Memory {
  void* data;
  std::size_t length;
  bool heap;
};

void Free(void* data, std::size_t length, bool heap) {
  if (heap)
    std::free(data);
  else
    ::munmap(data, length);
}

void FreeMemory(void* info) {
  auto* m = static_cast<Memory*>(info);
  Free(m->data, m->length, m->heap);
  delete m;
}

}  // namespace

PictureBuffer::PictureBuffer(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes < kHugePage) {
    length_ = bytes;
    heap_ = true;
    data_ = std::malloc(bytes);
    if (!data_) Raise(kErrOutOfMemory);
    return;
  }
  // Huge pages need 2 MB alignment: map one huge page more, trim both ends.
  length_ = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  const std::size_t padded = length_ + kHugePage;
  void* raw = ::mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) Raise(kErrOutOfMemory);
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::size_t lead = (kHugePage - start % kHugePage) % kHugePage;
  char* const aligned = static_cast<char*>(raw) + lead;
  if (lead > 0) ::munmap(raw, lead);
  const std::size_t tail = padded - lead - length_;
  if (tail > 0) ::munmap(aligned + length_, tail);
  data_ = aligned;
  ::madvise(data_, length_, MADV_HUGEPAGE);
}

PictureBuffer::~PictureBuffer() {
  if (data_) Free(data_, length_, heap_);
}

QImage PictureBuffer::IntoImage(int width, int height, QImage::Format format) {
  auto* memory = new Memory{std::exchange(data_, nullptr), length_, heap_};
  QImage image(static_cast<uchar*>(memory->data), width, height, static_cast<qsizetype>(width) * 4, format, FreeMemory,
               memory);
  if (image.isNull()) {
    FreeMemory(memory);
    Raise(kErrOutOfMemory);
  }
  return image;
}

}  // namespace forms
