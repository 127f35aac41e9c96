#include "platform/controls/internal/image_focus.h"

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/controls/native/views.h"

namespace forms {
namespace {

// The pictures beside `picture` that take the focus, in the order they were made.
std::vector<ImageView*> FocusablePictures(const QWidget& picture) {
  std::vector<ImageView*> found;
  if (!picture.parentWidget()) return found;
  for (QObject* child : picture.parentWidget()->children())
    if (auto* view = dynamic_cast<ImageView*>(child); view && view->focusPolicy() != Qt::NoFocus) found.push_back(view);
  return found;
}

// The next control after `w` in its window's focus chain that Tab stops
// at, null at the chain's end.
QWidget* NextTabStop(const QWidget* w) {
  for (QWidget* next = w->nextInFocusChain(); next && next != w->window(); next = next->nextInFocusChain())
    if (next->focusPolicy() & Qt::TabFocus) return next;
  return nullptr;
}

}  // namespace

void TabToPicturesLast(const ImageView& picture) {
  QWidget* window = picture.window();
  QWidget* first = nullptr;   // the first other control that Tab stops at
  QWidget* anchor = nullptr;  // the last one
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || dynamic_cast<ImageView*>(w)) continue;
    if (!first) first = w;
    anchor = w;
  }
  if (!anchor) return;
  for (ImageView* view : FocusablePictures(picture)) {
    QWidget::setTabOrder(anchor, view);
    // Qt reads the order round the ring, back from the window's last
    // control to its first, and leaves a picture that comes first where it
    // is, as if it followed the last: the window would then give it the
    // first focus. Moved out of the way first, it goes where it is put.
    if (NextTabStop(anchor) != view && first != anchor) {
      QWidget::setTabOrder(first, view);
      QWidget::setTabOrder(anchor, view);
    }
    anchor = view;
  }
}

ImageView* NeighbourOf(const ImageView& picture, Qt::Key arrow) {
  std::vector<ImageView*> shown;
  for (ImageView* view : FocusablePictures(picture))
    if (view->isVisible() && view->isEnabled()) shown.push_back(view);
  const auto self = std::find(shown.begin(), shown.end(), &picture);
  if (self == shown.end()) return nullptr;
  if (arrow == Qt::Key_Left) return self == shown.begin() ? nullptr : *(self - 1);
  if (arrow == Qt::Key_Right) return self + 1 == shown.end() ? nullptr : *(self + 1);
  const QPoint from = picture.geometry().center();
  ImageView* nearest = nullptr;
  int nearestRows = std::numeric_limits<int>::max(), nearestColumns = std::numeric_limits<int>::max();
  for (ImageView* view : shown) {
    const QPoint to = view->geometry().center();
    // A row is a picture's height apart; pictures half a height apart share one.
    const int rows = arrow == Qt::Key_Down ? to.y() - from.y() : from.y() - to.y();
    if (rows * 2 < picture.height() || rows <= 0) continue;
    const int columns = std::abs(to.x() - from.x());
    if (rows < nearestRows || (rows == nearestRows && columns < nearestColumns)) {
      nearest = view;
      nearestRows = rows;
      nearestColumns = columns;
    }
  }
  return nearest;
}

}  // namespace forms
