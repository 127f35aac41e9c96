// Message boxes and the open dialog as the desktop shows them, over the
// program's windows.
#pragma once

namespace forms {

// Makes them the answer to every modal request that no installed seam takes.
void UseDesktopDialogs();

}  // namespace forms
