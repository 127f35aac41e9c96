// Form_Resize: two rows of five slots filling the client area with 20-twip
// margins and gaps, the buttons under the fourth and fifth columns; then
// exactly the filled slots are shown.
#include <algorithm>

#include "preview/form2.h"
#include "preview/preview_state.h"

namespace pixmora {

using namespace forms;

namespace {

constexpr int kColumns = 5;
constexpr int kRows = kSlotsPerPage / kColumns;
// Twips around the grid, between its slots, and between it and the buttons.
constexpr int kMargin = 20;
// The columns the next-page and previous-page buttons stand under.
constexpr int kNextPageColumn = 3, kPreviousPageColumn = 4;

}  // namespace

void Form2Type::Form_Resize() {
  MousePointer(vbHourglass);
  // b, h and w: the buttons' height, and each slot's height and width.
  const double b = Command1(kNextPage).Height();
  // 32-bit arithmetic, with CInt's rounding: a window maximised on a large
  // screen leaves the 16-bit range (4 x w + 100 passes 32767 at a client
  // width of 2730 pixels), and every result within it stays the same.
  // Margins above, between and below the rows and below the buttons; beside
  // and between the columns.
  const Long h = CLng((ScaleHeight() - b - (kRows + 2) * kMargin) / kRows);
  const Long w = CLng((ScaleWidth() - (kColumns + 1) * kMargin) / double{kColumns});
  const auto columnLeft = [w](Long column) { return w * column + kMargin * (column + 1); };
  const Long buttonsTop = kRows * h + (kRows + 1) * kMargin;
  Command1(kNextPage).Top(static_cast<Single>(buttonsTop));
  Command1(kNextPage).Left(static_cast<Single>(columnLeft(kNextPageColumn)));
  Command1(kPreviousPage).Top(static_cast<Single>(buttonsTop));
  Command1(kPreviousPage).Left(static_cast<Single>(columnLeft(kPreviousPageColumn)));
  // A window shrunk below its grid, or minimised, gives w or h below zero:
  // the slots then have no size rather than a negative one.
  const auto slotWidth = static_cast<Single>(std::max<Long>(w, 0));
  const auto slotHeight = static_cast<Single>(std::max<Long>(h, 0));
  for (Long i = 0; i < kSlotsPerPage; ++i) {
    Image1(i).Visible(false);
    Image1(i).Width(slotWidth);
    Image1(i).Height(slotHeight);
    if (i < kColumns) {
      Image1(i).Left(static_cast<Single>(columnLeft(i)));
      Image1(i).Top(kMargin);
    } else {
      Image1(i).Left(static_cast<Single>(columnLeft(i - kColumns)));
      Image1(i).Top(static_cast<Single>(h + 2 * kMargin));
    }
  }
  for (int i = 0; i < kSlotsPerPage; ++i)
    if (!ThumbPath[i].empty()) Image1(i).Visible(true);
  MousePointer(vbDefault);
}

}  // namespace pixmora
