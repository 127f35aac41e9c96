#include "platform/pictures/picture.h"

#include "platform/pictures/native/picture_data.h"

namespace forms {

bool Picture::IsEmpty() const noexcept {
  const std::shared_ptr<const PictureData>& d = data();
  return !d || d->image.isNull();
}
int Picture::PixelWidth() const noexcept { return IsEmpty() ? 0 : data_->image.width(); }
int Picture::PixelHeight() const noexcept { return IsEmpty() ? 0 : data_->image.height(); }

void Picture::Resolve() const noexcept {
  data_ = pending_->Await();
  pending_.reset();
}

}  // namespace forms
