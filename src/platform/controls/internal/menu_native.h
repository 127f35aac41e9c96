// Inside the layer only: the Qt side of a menu.
#pragma once

#include "platform/internal_only.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/controls/internal/native.h"
#include "platform/controls/menu.h"

namespace forms {

struct Menu::Native {
  QPointer<QAction> action;  // the title's or item's action
  QPointer<QMenu> submenu;   // a title's popup, made when it gets its first item
  QPointer<FormWindow> window;
  bool checked = false;
};

}  // namespace forms
