// Inside the layer: the program's icon on its windows.
#pragma once

namespace forms {

void ApplyProgramIcon();

}  // namespace forms
