// Inside the layer only: how a checked menu item shows its mark.
#pragma once

#include "platform/internal_only.h"

namespace forms {

// Makes checked menu items show a check mark beside their caption, as the
// run time's menus do, where the desktop's style would draw a check box.
// Once, at start-up, after the application object exists.
void UseCheckMarksInMenus();

}  // namespace forms
