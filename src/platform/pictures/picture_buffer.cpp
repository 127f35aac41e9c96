#include "platform/pictures/internal/picture_buffer.h"

#include <sys/mman.h>

#include <cstdlib>
#include <utility>

#include "platform/runtime/errors.h"

namespace forms {
namespace {

// Below this a buffer comes from the heap.
constexpr std::size_t kFreshPagesFrom = 2u << 20;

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
  if (bytes < kFreshPagesFrom) {
    length_ = bytes;
    heap_ = true;
    data_ = std::malloc(bytes);
    if (!data_) Raise(kErrOutOfMemory);
    return;
  }
  // Fresh pages from the kernel, zeroed. Not asked to be huge pages: after
  // a pause, faulting in huge pages costs several times what ordinary ones
  // do (the kernel must gather each 2 MB anew), which a fresh process
  // showing its first picture pays in full.
  length_ = bytes;
  data_ = ::mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (data_ == MAP_FAILED) {
    data_ = nullptr;
    Raise(kErrOutOfMemory);
  }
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
