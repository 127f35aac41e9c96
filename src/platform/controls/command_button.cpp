#include "platform/controls/command_button.h"

#include <QEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QShortcutEvent>

#include "platform/controls/native/control_native.h"
#include "platform/runtime/constants.h"
#include "platform/runtime/dispatch.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {
// The access key ("&S" in the caption) clicks the button within the key
// press, as a mouse click would. Qt's own button shows itself pressed for a
// tenth of a second first and clicks from a timer, after the key is done.
class Button final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
      if (isEnabled()) click();
      return true;
    }
    return QPushButton::event(e);  // two buttons with one access key: the focus moves between them
  }
};

QPushButton* ButtonOf(const Control& c) {
  return c.native() ? static_cast<QPushButton*>(c.native()->widget.data()) : nullptr;
}
}  // namespace

void CommandButton::Create(Container& owner, const std::string& caption, Single left, Single top, Single width,
                           Single height) {
  auto* button = new Button(QString::fromStdString(caption), owner.site()->clientArea());
  button->setAutoDefault(false);
  ControlAccess::Attach(*this, owner, button, left, top, width, height);
}

std::string CommandButton::Caption() const {
  auto* b = ButtonOf(*this);
  return b ? b->text().toStdString() : std::string();
}
void CommandButton::Caption(const std::string& caption) {
  if (auto* b = ButtonOf(*this)) b->setText(QString::fromStdString(caption));
}

bool CommandButton::Default() const {
  auto* b = ButtonOf(*this);
  return b && b->isDefault();
}
void CommandButton::Default(bool on) {
  if (auto* b = ButtonOf(*this)) b->setDefault(on);
}

bool CommandButton::Cancel() const {
  auto* b = ButtonOf(*this);
  return b && b->property("pixmoraCancel").toBool();
}
void CommandButton::Cancel(bool on) {
  if (auto* b = ButtonOf(*this)) b->setProperty("pixmoraCancel", on);
}

void CommandButton::SetFocus() {
  if (auto* b = ButtonOf(*this)) b->setFocus(Qt::OtherFocusReason);
}

void CommandButton::PressedBy(int key) {
  auto* b = ButtonOf(*this);
  if (!b) return;
  // The run time's key codes for these keys are the desktop's virtual keys.
  const Qt::Key qtKey = key == vbKeyPageDown ? Qt::Key_PageDown : key == vbKeyPageUp ? Qt::Key_PageUp : Qt::Key_unknown;
  if (qtKey == Qt::Key_unknown) Raise(kErrInvalidCall);
  auto* shortcut = new QShortcut(QKeySequence(qtKey), b->window());
  shortcut->setContext(Qt::WindowShortcut);
  QObject::connect(shortcut, &QShortcut::activated, b, [b] {
    if (b->isEnabled() && b->isVisible()) b->click();
  });
}

void CommandButton::OnClick(std::function<void()> handler) {
  auto* b = ButtonOf(*this);
  if (!b) return;
  QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
  QObject::connect(b, &QPushButton::clicked, b, [h = std::move(handler)] { Dispatch(h); });
}

}  // namespace forms
