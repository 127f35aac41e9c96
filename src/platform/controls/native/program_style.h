// Inside the layer only: what the program changes in the desktop's style.
#pragma once

namespace forms {

// The desktop's style, with the menus drawn as the run time's are: a checked
// item shows a check mark beside its caption where the style would draw a
// check box, and the menu bar's bottom line fills its last row of pixels on
// a scaled screen too. Once, at start-up, after the application object exists.
void UseProgramStyle();

}  // namespace forms
