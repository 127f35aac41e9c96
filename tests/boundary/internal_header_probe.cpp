// Program code that reaches into a folder of the layer: must not build.
#include "platform/controls/internal/menu_native.h"

bool ProbeChecked(const forms::Menu::Native& menu);
bool ProbeChecked(const forms::Menu::Native& menu) { return menu.checked; }
