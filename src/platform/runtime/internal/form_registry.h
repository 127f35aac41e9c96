// Inside the layer: the loaded windows as a whole.
#pragma once

#include "platform/internal_only.h"

namespace forms {

// The desktop session is ending: every loaded window is asked and unloaded.
void UnloadAllForSessionEnd();

}  // namespace forms
