/*
 * Wraps a QPushButton as a form's button control. Create builds it in the owner's client area and
 * attaches it; the other methods reach it through ButtonOf. Without a native widget the getters
 * return empty or false and the setters do nothing.
 */
#include "command_button.h"

#include <QPushButton>

#include "dispatch.h"
#include "native.h"

namespace forms {
namespace {
QPushButton* ButtonOf(const Control& c) {
  return c.native() ? static_cast<QPushButton*>(c.native()->widget.data()) : nullptr;
}
}  // namespace

void CommandButton::Create(Form& owner, const std::string& caption, Single left, Single top, Single width,
                           Single height) {
  auto* button = new QPushButton(QString::fromStdString(caption), WindowOf(owner)->client());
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
// The flag is only stored, as a dynamic property on the widget; nothing in these methods reacts to
// Esc.
void CommandButton::Cancel(bool on) {
  if (auto* b = ButtonOf(*this)) b->setProperty("pixmoraCancel", on);
}

void CommandButton::SetFocus() {
  if (auto* b = ButtonOf(*this)) b->setFocus(Qt::OtherFocusReason);
}

void CommandButton::OnClick(std::function<void()> handler) {
  auto* b = ButtonOf(*this);
  if (!b) return;
  // Dropping the earlier connections first makes a second call replace the handler, so one click
  // never runs two.
  QObject::disconnect(b, &QPushButton::clicked, nullptr, nullptr);
  QObject::connect(b, &QPushButton::clicked, b, [h = std::move(handler)] { Dispatch(h); });
}

}  // namespace forms
