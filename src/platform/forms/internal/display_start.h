// Inside the layer: what a terminal user is told when the window cannot be
// shown, for want of a screen to show it on or of the threads that show it.
#pragma once

namespace forms {

// Ends the program with status 1 and one line on standard error when the
// window system the toolkit would use needs a display and none is named
// (neither DISPLAY nor WAYLAND_DISPLAY is set). The toolkit itself would
// abort with a core and advise reinstalling the program.
void RequireDisplay();

// The threads the toolkit's window systems start with the application
// object, to read the display's events: one on X11, two on Wayland.
inline constexpr unsigned kWindowSystemThreadsAtMost = 2;

// The threads the toolkit needs on a display to show a window at all: the
// session bus's, which it asks as the first window is shown, and one
// painting helper.
inline constexpr unsigned kThreadsToShowWindows = 2;

// Called once the application object is made, with how many more threads
// can start (`spare`): ends the program the same way, with a line of its
// own, when a window system on a display would be left with fewer than
// kThreadsToShowWindows.
void RequireRoomToShowWindows(unsigned spare);

// Made before the application object and ended once it is made: the
// toolkit's fatal failure to start its window system (a display that cannot
// be reached, a platform that cannot start) ends the program with status 1
// and the same line, instead of an abort; and so, with a line of its own,
// does a window system left without the threads it reads events on.
class DisplayStartWatch {
 public:
  DisplayStartWatch();
  ~DisplayStartWatch();
  DisplayStartWatch(const DisplayStartWatch&) = delete;
  DisplayStartWatch& operator=(const DisplayStartWatch&) = delete;
};

}  // namespace forms
