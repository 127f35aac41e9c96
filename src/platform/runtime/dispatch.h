// The one place through which the layer calls every event handler. An
// error that escapes a handler is shown in a message box with its number and
// description, and the program keeps running.
#pragma once

#include <functional>

namespace forms {

void Dispatch(const std::function<void()>& handler);

}  // namespace forms
