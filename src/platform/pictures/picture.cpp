#include "platform/pictures/picture.h"

#include "platform/pictures/internal/picture_data.h"

namespace forms {

bool Picture::IsEmpty() const noexcept { return !data_ || data_->image.isNull(); }
int Picture::PixelWidth() const noexcept { return IsEmpty() ? 0 : data_->image.width(); }
int Picture::PixelHeight() const noexcept { return IsEmpty() ? 0 : data_->image.height(); }

}  // namespace forms
