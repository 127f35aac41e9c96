// Inside the layer: the first windows drawn before the program's first long
// step.
#pragma once

namespace forms {

// Returns once a window that has been shown has been drawn on the screen,
// its menu bar and background included, or after a second when none is
// (a window started minimised, a desktop that never exposes it). Until then
// the toolkit delivers no input to the program, so the handlers see events
// in the order they would without the wait.
void WaitForFirstPaint();

}  // namespace forms
