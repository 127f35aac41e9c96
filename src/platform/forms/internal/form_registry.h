// Inside the layer: the loaded windows as a whole.
#pragma once

#include <vector>

namespace forms {

class Form;

// The loaded windows, in the order they were loaded.
const std::vector<Form*>& LoadedFormsInOrder();

// The desktop session is ending: every loaded window is asked and unloaded.
void UnloadAllForSessionEnd();

}  // namespace forms
