#include "platform/forms/internal/desktop_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "platform/forms/internal/dialog_owner.h"
#include "platform/forms/internal/open_dialog.h"
#include "platform/runtime/constants.h"
#include "platform/runtime/native/desktop_modal.h"

namespace forms {
namespace {

QMessageBox::Icon IconOf(int buttons) {
  switch (buttons & 0x70) {
    case vbCritical:
      return QMessageBox::Critical;
    case vbQuestion:
      return QMessageBox::Question;
    case vbExclamation:
      return QMessageBox::Warning;
    case vbInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

struct ButtonDef {
  QMessageBox::StandardButton qt;
  int answer;
};

std::vector<ButtonDef> ButtonsOf(int buttons) {
  switch (buttons & 0x7) {
    case vbOKCancel:
      return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore:
      return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel:
      return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo:
      return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel:
      return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default:
      return {{QMessageBox::Ok, vbOK}};
  }
}

// When a box or the open dialog goes, the desktop picks the window that
// gets the keyboard by rules of its own: without a window manager X gives it
// to the window under the pointer, or to none. That may be the main window
// while the box was asked over the About box, so that Esc would not close
// the box, or the preview window while the dialog was asked over the main
// window, so that Alt+F would not open its menu. The window the dialog was
// shown over takes it back.
void GiveBackTheKeyboard(QWidget* owner) {
  if (owner && owner->isVisible() && !QApplication::activeModalWidget()) owner->activateWindow();
}

class QtModalSeam final : public ModalSeam {
 public:
  int MsgBox(const MsgBoxRequest& r) override {
    // Centred over the window it is asked for, and above it, as the run
    // time's boxes are; a box without one would float in the middle of the
    // screen (or anywhere, on Wayland). On the heap: should that window be
    // unloaded while the box is up (the session ends), it takes the box along.
    const QPointer<QWidget> owner = DialogOwner();
    QPointer<QMessageBox> box = new QMessageBox(IconOf(r.buttons), QString::fromStdString(r.title),
                                                QString::fromStdString(r.prompt), QMessageBox::NoButton, owner);
    box->setWindowModality(Qt::ApplicationModal);
    const auto defs = ButtonsOf(r.buttons);
    QMessageBox::StandardButtons set;
    for (const auto& d : defs) set |= d.qt;
    box->setStandardButtons(set);
    const size_t defaultIndex = (r.buttons & vbDefaultButton3) ? 2 : (r.buttons & vbDefaultButton2) ? 1 : 0;
    if (defaultIndex < defs.size()) box->setDefaultButton(defs[defaultIndex].qt);
    // Esc answers Cancel where there is one, else the only button (OK).
    box->setEscapeButton(defs.size() == 1 ? defs.front().qt : QMessageBox::Cancel);
    CentreOver(*box, box->parentWidget());
    const auto pressed = static_cast<QMessageBox::StandardButton>(box->exec());
    delete box;  // nothing when it went with its window
    GiveBackTheKeyboard(owner);
    for (const auto& d : defs)
      if (d.qt == pressed) return d.answer;
    // Closed through the frame: the answer Esc would have given.
    return defs.size() == 1 ? defs.front().answer : (set & QMessageBox::Cancel ? vbCancel : defs.back().answer);
  }

  std::optional<std::string> ShowOpen(const OpenDialogRequest& r) override {
    const QPointer<QWidget> owner = DialogOwner();
    std::optional<std::string> chosen = ShowOpenDialog(r);
    GiveBackTheKeyboard(owner);
    return chosen;
  }
};

}  // namespace

void UseDesktopDialogs() {
  static QtModalSeam seam;
  UseDesktopModalSeam(seam);
}

}  // namespace forms
