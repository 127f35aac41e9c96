/*
 * Gives access to a PictureBoxView, which holds all the state and is looked up again on each call.
 * Without a view, getters return defaults and setters change nothing. Picture and drop settings go
 * through helpers that take any drop target view.
 */
#include "platform/controls/picture_box.h"

#include "platform/controls/internal/view_access.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {
PictureBoxView* View(const PictureBox& box) { return ViewOf<PictureBoxView>(box); }
}  // namespace

void PictureBox::Create(Container& owner, Single left, Single top, Single width, Single height) {
  ControlAccess::Attach(*this, owner, new PictureBoxView(owner.site()->clientArea()), left, top, width, height);
}

const Picture& PictureBox::GetPicture() const { return ShownPicture(View(*this)); }
void PictureBox::SetPicture(Picture picture) { ShowPicture(View(*this), std::move(picture)); }

bool PictureBox::AutoSize() const {
  auto* v = View(*this);
  return v && v->autoSize;
}
void PictureBox::AutoSize(bool on) {
  if (auto* v = View(*this)) {
    v->autoSize = on;
    // Switched off, this resizes nothing and the box keeps its present size.
    v->fitToPicture();
  }
}

Integer PictureBox::BorderStyle() const {
  auto* v = View(*this);
  return v && v->border > 0 ? vbFixedSingle : vbBSNone;
}
void PictureBox::BorderStyle(Integer style) {
  if (style != vbBSNone && style != vbFixedSingle) Raise(kErrInvalidPropertyValue);
  if (auto* v = View(*this)) {
    // With AutoSize, a 100 by 50 picture at scale 1 gets a 104 by 54 box. Without it no resize
    // follows, hence the explicit update.
    v->border = style == vbFixedSingle ? 2 : 0;
    v->fitToPicture();
    v->update();
  }
}

Integer PictureBox::OLEDropMode() const { return DropModeOf(View(*this)); }
void PictureBox::OLEDropMode(Integer mode) { SetDropMode(View(*this), mode); }
void PictureBox::OnOLEDragDrop(OLEDragDropHandler handler) { SetDropHandler(View(*this), std::move(handler)); }

}  // namespace forms
