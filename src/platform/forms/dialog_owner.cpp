#include "platform/forms/internal/dialog_owner.h"

#include <QApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/forms/internal/form_registry.h"
#include "platform/forms/internal/form_window.h"

namespace forms {
namespace {

bool IsShown(const QWidget* w) { return w && w->isVisible() && !w->isMinimized(); }

// So that a dialog asked while another program has the focus (a drop from a
// file manager) still belongs to the window the user worked in last.
QPointer<QWidget>& LastActive() {
  static QPointer<QWidget> last;
  return last;
}

}  // namespace

void NoteActiveWindow(QWidget* window) { LastActive() = window; }

QWidget* DialogOwner() {
  QWidget* active = QApplication::activeWindow();
  if (dynamic_cast<FormWindow*>(active) && IsShown(active)) return active;
  if (IsShown(LastActive())) return LastActive();
  for (const Form* form : LoadedFormsInOrder())
    if (FormWindow* window = WindowOf(*form); IsShown(window)) return window;
  return nullptr;
}

void CentreOver(QWidget& dialog, const QWidget* owner) {
  if (!owner) return;
  dialog.adjustSize();
  // The dialog's frame is taken to be as wide as its owner's.
  const QRect ownerFrame = owner->frameGeometry();
  const QMargins frame(owner->geometry().left() - ownerFrame.left(), owner->geometry().top() - ownerFrame.top(),
                       ownerFrame.right() - owner->geometry().right(),
                       ownerFrame.bottom() - owner->geometry().bottom());
  QRect framed(QPoint(), dialog.size().grownBy(frame));
  framed.moveCenter(ownerFrame.center());
  if (const QScreen* screen = owner->screen()) {
    const QRect room = screen->availableGeometry();
    framed.moveLeft(std::max(room.left(), std::min(framed.left(), room.right() - framed.width() + 1)));
    framed.moveTop(std::max(room.top(), std::min(framed.top(), room.bottom() - framed.height() + 1)));
  }
  dialog.move(framed.topLeft());
}

}  // namespace forms
