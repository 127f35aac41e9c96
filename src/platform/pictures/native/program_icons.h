// The program's icon, built into the program at every size, as the
// resources ":/pixmora/icon.png" (32 pixels) and ":/pixmora/icon-<size>.png".
#pragma once

namespace forms {

// Makes the resources available; call it before the first use.
void LoadProgramIcons();

}  // namespace forms
