// Command1_Click: a page forward (the next-page button) or back (the
// previous-page button).
#include "preview/form2.h"
#include "preview/preview_state.h"

namespace pixmora {

using namespace forms;

void Form2Type::Command1_Click(Integer Index) {
  MousePointer(vbHourglass);
  if (Index == kNextPage) {
    PageStart = PageStart + kSlotsPerPage;
  } else {
    PageStart = PageStart - kSlotsPerPage;
  }
  Command1(kNextPage).Enabled(true);
  Command1(kPreviousPage).Enabled(true);
  if (PageStart < 1) {
    PageStart = 0;
    Command1(kPreviousPage).Enabled(false);
  }
  for (int i = 0; i < kSlotsPerPage; ++i) {
    if (PageStart + i > File1.ListCountLong() - 1) {
      ThumbPath[i].clear();
      Image1(i).Visible(false);
      Command1(kNextPage).Enabled(false);
    } else {
      ThumbPath[i] = SlotPath(PageStart + i);
      Image1(i).SetPicture(LoadThumbnail(ThumbPath[i]));  // read beside the rest of the page, as in Form_Load
      Image1(i).Visible(true);
    }
  }
  MousePointer(vbDefault);
}

}  // namespace pixmora
