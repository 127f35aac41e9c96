#include "platform/controls/image.h"

#include "platform/controls/internal/native.h"
#include "platform/controls/internal/views.h"

namespace forms {
namespace {
ImageView* ViewOf(const Control& c) {
  return c.native() ? static_cast<ImageView*>(c.native()->widget.data()) : nullptr;
}
const Picture kNoPicture;
}  // namespace

void Image::Create(Form& owner, Single left, Single top, Single width, Single height) {
  ControlAccess::Attach(*this, owner, new ImageView(WindowOf(owner)->client()), left, top, width, height);
}

const Picture& Image::GetPicture() const {
  auto* v = ViewOf(*this);
  return v ? v->picture : kNoPicture;
}

void Image::SetPicture(Picture picture) {
  auto* v = ViewOf(*this);
  if (!v) return;
  v->showPicture(std::move(picture));
  v->updateFocusPolicy();
  v->fitToPicture();
  v->update();
}

bool Image::Stretch() const {
  auto* v = ViewOf(*this);
  return v && v->stretch;
}
void Image::Stretch(bool on) {
  if (auto* v = ViewOf(*this)) {
    v->stretch = on;
    v->fitToPicture();
    v->update();
  }
}

Integer Image::OLEDropMode() const {
  auto* v = ViewOf(*this);
  return v ? v->dropMode : 0;
}
void Image::OLEDropMode(Integer mode) {
  if (auto* v = ViewOf(*this)) v->dropMode = mode.value();
}
void Image::OnOLEDragDrop(OLEDragDropHandler handler) {
  if (auto* v = ViewOf(*this)) v->onDrop = std::move(handler);
}
void Image::OnClick(std::function<void()> handler) {
  if (auto* v = ViewOf(*this)) v->setOnClick(std::move(handler));
}

}  // namespace forms
