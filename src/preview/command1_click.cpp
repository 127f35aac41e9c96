// Command1_Click: ten files forward (Index 0) or back (Index 1).
#include "preview/form2.h"
#include "preview/preview_state.h"

namespace pixmora {

using namespace forms;

void Form2Type::Command1_Click(Integer Index) {
  MousePointer(vbHourglass);
  if (Index == 0) {
    PageStart = PageStart + 10;
  } else {
    PageStart = PageStart - 10;
  }
  Command1(0).Enabled(true);
  Command1(1).Enabled(true);
  if (PageStart < 1) {
    PageStart = 0;
    Command1(1).Enabled(false);
  }
  for (int i = 0; i <= 9; ++i) {
    if (PageStart + i > File1.ListCountLong() - 1) {
      ThumbPath[i].clear();
      Image1(i).Visible(false);
      Command1(0).Enabled(false);
    } else {
      ThumbPath[i] = SlotPath(PageStart + i);
      Image1(i).SetPicture(LoadThumbnail(ThumbPath[i]));  // read beside the rest of the page, as in Form_Load
      Image1(i).Visible(true);
    }
  }
  MousePointer(vbDefault);
}

}  // namespace pixmora
