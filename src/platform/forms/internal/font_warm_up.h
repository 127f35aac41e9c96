// Inside the layer: reading the desktop's font configuration ahead of need.
#pragma once

namespace forms {

// Starts reading the font configuration on a thread of its own, at once.
// The menu bar's Japanese captions need it before the window can first be
// drawn, and reading it (a few dozen XML files) is the largest single piece
// of start-up; meanwhile this thread connects to the display and builds
// the windows. The toolkit then finds it read.
void WarmUpFontConfiguration();

}  // namespace forms
