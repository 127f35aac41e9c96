#include "platform/controls/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/controls/internal/menu_native.h"
#include "platform/controls/native/control_native.h"
#include "platform/runtime/dispatch.h"

namespace forms {

Menu::Menu() = default;
Menu::~Menu() = default;

void Menu::Detach() { native_.reset(); }

void Menu::Create(Container& owner, const std::string& caption) {
  native_ = std::make_unique<Native>();
  native_->owner = &owner;
  Container::Site* site = owner.site();
  native_->submenu = site->menuBar()->addMenu(QString::fromStdString(caption));
  native_->action = native_->submenu->menuAction();
  site->adopt(*this);
  site->layOut();
}

void Menu::Create(Menu& parent, const std::string& caption) {
  native_ = std::make_unique<Native>();
  native_->owner = parent.native_->owner;
  QMenu* popup = parent.native_->submenu;
  if (caption == "-") {
    native_->action = popup->addSeparator();
  } else {
    // Not checkable until it is checked: an item that cannot carry a mark
    // shows nothing beside its caption, and a screen reader hears no
    // "not checked" for 開く.
    native_->action = popup->addAction(QString::fromStdString(caption));
  }
  native_->owner->site()->adopt(*this);
}

std::string Menu::Caption() const {
  return native_ && native_->action ? native_->action->text().toStdString() : std::string();
}

bool Menu::Checked() const { return native_ && native_->checked; }

void Menu::Checked(bool on) {
  if (!native_) return;
  native_->checked = on;
  if (native_->action) {
    native_->action->setCheckable(on);
    native_->action->setChecked(on);
  }
}

bool Menu::Enabled() const { return native_ && native_->action && native_->action->isEnabled(); }
void Menu::Enabled(bool on) {
  if (native_ && native_->action) native_->action->setEnabled(on);
}

void Menu::OnClick(std::function<void()> handler) {
  if (!native_ || !native_->action) return;
  QAction* action = native_->action;
  QObject::connect(action, &QAction::triggered, action, [this, h = std::move(handler)] {
    // Qt unchecks a checked item on its own; the mark is the handler's to set.
    if (native_) Checked(native_->checked);
    Dispatch(h);
  });
}

}  // namespace forms
