// Inside the layer: the program's icon on its windows.
#pragma once

#include "platform/internal_only.h"

namespace forms {

void ApplyProgramIcon();

}  // namespace forms
