// Inside the layer: what a terminal user is told when the window cannot be
// shown because there is no screen to show it on.
#pragma once

namespace forms {

// Ends the program with status 1 and one line on standard error when the
// window system the toolkit would use needs a display and none is named
// (neither DISPLAY nor WAYLAND_DISPLAY is set). The toolkit itself would
// abort with a core and advise reinstalling the program.
void RequireDisplay();

// Made before the application object and ended once it is made: the
// toolkit's fatal failure to start its window system (a display that cannot
// be reached, a platform that cannot start) ends the program with status 1
// and the same line, instead of an abort; and so, with a line of its own,
// does a window system left without the thread it reads events on.
class DisplayStartWatch {
 public:
  DisplayStartWatch();
  ~DisplayStartWatch();
  DisplayStartWatch(const DisplayStartWatch&) = delete;
  DisplayStartWatch& operator=(const DisplayStartWatch&) = delete;
};

}  // namespace forms
