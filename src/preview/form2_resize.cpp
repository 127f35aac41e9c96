// Form_Resize: two rows of five slots filling the client area with 20-twip
// margins and gaps, the buttons under the fourth and fifth columns; then
// exactly the filled slots are shown.
#include <algorithm>

#include "preview/form2.h"
#include "preview/preview_state.h"

namespace pixmora {

using namespace forms;

void Form2Type::Form_Resize() {
  MousePointer(vbHourglass);
  const double b = Command1(0).Height();
  // 32-bit arithmetic, with CInt's rounding: a window maximised on a large
  // screen leaves the 16-bit range (4 x w + 100 passes 32767 at a client
  // width of 2730 pixels), and every result within it stays the same.
  const Long h = CLng((ScaleHeight() - b - 80) / 2);
  const Long w = CLng((ScaleWidth() - 120) / 5.0);
  Command1(0).Top(static_cast<Single>(2 * h + 60));
  Command1(0).Left(static_cast<Single>(3 * w + 80));
  Command1(1).Top(static_cast<Single>(2 * h + 60));
  Command1(1).Left(static_cast<Single>(4 * w + 100));
  // A window shrunk below its grid, or minimised, gives w or h below zero:
  // the slots then have no size rather than a negative one.
  const auto slotWidth = static_cast<Single>(std::max<Long>(w, 0));
  const auto slotHeight = static_cast<Single>(std::max<Long>(h, 0));
  for (Long i = 0; i <= 9; ++i) {
    Image1(i).Visible(false);
    Image1(i).Width(slotWidth);
    Image1(i).Height(slotHeight);
    if (i <= 4) {
      Image1(i).Left(static_cast<Single>(w * i + 20 * (i + 1)));
      Image1(i).Top(20);
    } else {
      Image1(i).Left(static_cast<Single>(w * (i - 5) + 20 * (i - 4)));
      Image1(i).Top(static_cast<Single>(h + 40));
    }
  }
  for (int i = 0; i <= 9; ++i)
    if (!ThumbPath[i].empty()) Image1(i).Visible(true);
  MousePointer(vbDefault);
}

}  // namespace pixmora
