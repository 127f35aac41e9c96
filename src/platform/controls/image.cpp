/*
 * Passes an image control's properties and handlers to the ImageView that Create makes. Picture
 * and drop calls go through helpers shared with PictureBox, which accept a null view; the other
 * methods check for one themselves. Create must therefore come first, as a handler or picture set
 * earlier is not kept.
 */
#include "platform/controls/image.h"

#include "platform/controls/internal/view_access.h"

namespace forms {
namespace {
ImageView* View(const Image& image) { return ViewOf<ImageView>(image); }
}  // namespace

void Image::Create(Container& owner, Single left, Single top, Single width, Single height) {
  ControlAccess::Attach(*this, owner, new ImageView(owner.site()->clientArea()), left, top, width, height);
}

const Picture& Image::GetPicture() const { return ShownPicture(View(*this)); }
void Image::SetPicture(Picture picture) { ShowPicture(View(*this), std::move(picture)); }

bool Image::Stretch() const {
  auto* v = View(*this);
  return v && v->stretch;
}
void Image::Stretch(bool on) {
  if (auto* v = View(*this)) {
    // Set before the fit and the repaint, so that both run under the new mode.
    v->stretch = on;
    v->fitToPicture();
    v->update();
  }
}

Integer Image::OLEDropMode() const { return DropModeOf(View(*this)); }
void Image::OLEDropMode(Integer mode) { SetDropMode(View(*this), mode); }
void Image::OnOLEDragDrop(OLEDragDropHandler handler) { SetDropHandler(View(*this), std::move(handler)); }
void Image::OnClick(std::function<void()> handler) {
  if (auto* v = View(*this)) v->onClick = std::move(handler);
}

}  // namespace forms
