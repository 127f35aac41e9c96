/*
 * Forwards a control's place, size, visibility and enabled state to a Qt widget, which it has only
 * between Attach and Detach. Outside that span the getters give 0 or false and the setters do
 * nothing. Each place or size setter rounds its twips to pixels for the widget and remembers both,
 * so the getter can return the exact twips while the pixels still match.
 */
#include "platform/controls/control.h"

#include "platform/controls/native/control_native.h"
#include "platform/runtime/app.h"

namespace forms {

Control::Control() = default;
// Defined here because unique_ptr needs the complete Native to destroy it, and control.h only
// declares that type.
Control::~Control() = default;

void Control::Detach() { native_.reset(); }

void ControlAccess::Detach(Control& c) { c.Detach(); }
void ControlAccess::Detach(Menu& m) { m.Detach(); }
bool Control::IsCreated() const { return native_ && native_->widget; }

double TwipsPerPixelX() { return Screen.TwipsPerPixelX(); }
double TwipsPerPixelY() { return Screen.TwipsPerPixelY(); }

void ControlAccess::Attach(Control& c, Container& owner, QWidget* widget, Single left, Single top, Single width,
                           Single height) {
  // Native and its widget must be in place before Move, whose setters silently skip a control
  // without them.
  c.native_ = std::make_unique<Control::Native>();
  c.native_->widget = widget;
  owner.site()->adopt(c);
  c.Move(left, top, width, height);
  widget->show();  // shown with its window; Visible(false) hides it
}

namespace {
QWidget* W(const std::unique_ptr<Control::Native>& n) { return n ? n->widget.data() : nullptr; }
}  // namespace

Single Control::Left() const {
  QWidget* w = W(native_);
  // At 15 twips a pixel, setting 100 moves the widget to pixel 7 and reads back 100; once
  // something else moves it to 8, this gives 120.
  return w ? native_->left.read(w->x(), TwipsPerPixelX()) : 0;
}
void Control::Left(Single twips) {
  if (QWidget* w = W(native_)) w->move(native_->left.set(twips, TwipsPerPixelX()), w->y());
}
Single Control::Top() const {
  QWidget* w = W(native_);
  return w ? native_->top.read(w->y(), TwipsPerPixelY()) : 0;
}
void Control::Top(Single twips) {
  if (QWidget* w = W(native_)) w->move(w->x(), native_->top.set(twips, TwipsPerPixelY()));
}
Single Control::Width() const {
  QWidget* w = W(native_);
  return w ? native_->width.read(w->width(), TwipsPerPixelX()) : 0;
}
void Control::Width(Single twips) {
  // Qt sizes cannot be negative; a negative width shows as nothing.
  if (QWidget* w = W(native_)) w->resize(std::max(0, native_->width.set(twips, TwipsPerPixelX())), w->height());
}
Single Control::Height() const {
  QWidget* w = W(native_);
  return w ? native_->height.read(w->height(), TwipsPerPixelY()) : 0;
}
void Control::Height(Single twips) {
  if (QWidget* w = W(native_)) w->resize(w->width(), std::max(0, native_->height.set(twips, TwipsPerPixelY())));
}
void Control::Move(Single left, Single top, Single width, Single height) {
  Left(left);
  Top(top);
  Width(width);
  Height(height);
}

bool Control::Visible() const {
  QWidget* w = W(native_);
  // isHidden rather than isVisible: a control not hidden itself still counts as visible while its
  // window is not shown.
  return w && !w->isHidden();
}
void Control::Visible(bool visible) {
  if (QWidget* w = W(native_)) w->setVisible(visible);
}
bool Control::Enabled() const {
  QWidget* w = W(native_);
  // Qt also reports false here while a parent widget is disabled.
  return w && w->isEnabled();
}
void Control::Enabled(bool enabled) {
  if (QWidget* w = W(native_)) w->setEnabled(enabled);
}

}  // namespace forms
