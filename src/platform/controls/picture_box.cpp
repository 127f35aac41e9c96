#include "platform/controls/picture_box.h"

#include "platform/controls/native/control_native.h"
#include "platform/controls/native/views.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {
PictureBoxView* ViewOf(const Control& c) {
  return c.native() ? static_cast<PictureBoxView*>(c.native()->widget.data()) : nullptr;
}
const Picture kNoPicture;
}  // namespace

void PictureBox::Create(Container& owner, Single left, Single top, Single width, Single height) {
  ControlAccess::Attach(*this, owner, new PictureBoxView(owner.site()->clientArea()), left, top, width, height);
}

const Picture& PictureBox::GetPicture() const {
  auto* v = ViewOf(*this);
  return v ? v->picture : kNoPicture;
}

void PictureBox::SetPicture(Picture picture) {
  auto* v = ViewOf(*this);
  if (!v) return;
  v->showPicture(std::move(picture));
  v->fitToPicture();
  v->update();
}

bool PictureBox::AutoSize() const {
  auto* v = ViewOf(*this);
  return v && v->autoSize;
}
void PictureBox::AutoSize(bool on) {
  if (auto* v = ViewOf(*this)) {
    v->autoSize = on;
    v->fitToPicture();
  }
}

Integer PictureBox::BorderStyle() const {
  auto* v = ViewOf(*this);
  return v && v->border > 0 ? vbFixedSingle : vbBSNone;
}
void PictureBox::BorderStyle(Integer style) {
  if (style != vbBSNone && style != vbFixedSingle) Raise(kErrInvalidPropertyValue);
  if (auto* v = ViewOf(*this)) {
    v->border = style == vbFixedSingle ? 2 : 0;
    v->fitToPicture();
    v->update();
  }
}

Integer PictureBox::OLEDropMode() const {
  auto* v = ViewOf(*this);
  return v ? v->dropMode : 0;
}
void PictureBox::OLEDropMode(Integer mode) {
  if (auto* v = ViewOf(*this)) v->dropMode = mode.value();
}
void PictureBox::OnOLEDragDrop(OLEDragDropHandler handler) {
  if (auto* v = ViewOf(*this)) v->onDrop = std::move(handler);
}

}  // namespace forms
