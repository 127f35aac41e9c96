// Inside the layer only: the Qt side of a menu.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/controls/menu.h"

namespace forms {

struct Menu::Native {
  QPointer<QAction> action;  // the title's or item's action
  QPointer<QMenu> submenu;   // a title's popup, made when it gets its first item
  Container* owner = nullptr;
  bool checked = false;
};

}  // namespace forms
