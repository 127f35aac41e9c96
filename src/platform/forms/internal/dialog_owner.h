// Inside the layer: the window a message box or the open dialog belongs to.
#pragma once

class QWidget;

namespace forms {

// The program's window that is active now; when none is (the desktop has
// given the focus to another program, or none was given yet), the one that
// was active last, else the first loaded window that is shown. nullptr when
// no window of the program is on the screen. A dialog made with it as its
// parent is centred over it by the desktop and stays above it.
QWidget* DialogOwner();

// Centres `dialog`, at the size it will show, over `owner` (as far as the
// screen allows), where Qt would guess the frames of windows it cannot see.
// Nothing without an owner: the desktop then places it.
void CentreOver(QWidget& dialog, const QWidget* owner);

// Called by a window of the program as it becomes the active one.
void NoteActiveWindow(QWidget* window);

}  // namespace forms
