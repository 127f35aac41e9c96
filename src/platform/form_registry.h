// Inside the layer: the loaded windows as a whole.
#pragma once

namespace forms {

// The desktop session is ending: every loaded window is asked and unloaded.
void UnloadAllForSessionEnd();

}  // namespace forms
