/*
 * Answers questions about a picture's pixels through data(), so the first one waits for any still
 * being read.
 */
#include "platform/pictures/picture.h"

#include "platform/pictures/native/picture_data.h"

namespace forms {

bool Picture::IsEmpty() const noexcept {
  const std::shared_ptr<const PictureData>& d = data();
  return !d || d->isNull();
}
// IsEmpty() must come first: it resolves, so data_ can then be read directly.
int Picture::PixelWidth() const noexcept { return IsEmpty() ? 0 : data_->size().width(); }
int Picture::PixelHeight() const noexcept { return IsEmpty() ? 0 : data_->size().height(); }

void Picture::Resolve() const noexcept {
  data_ = pending_->Await();
  pending_.reset();
}

}  // namespace forms
