// Inside the layer: keeping a window off the desktop's task bar.
#pragma once

class QWidget;

namespace forms {

// Asks the window manager to leave `window` out of the task bar and pager.
// Call it after the native window exists and before it is first mapped; on
// platforms other than X11 it does nothing (they offer no such request).
void KeepOffTaskbar(QWidget* window);

}  // namespace forms
