// Form_Load: list the folder's bitmaps and fill the first page.
#include "preview/form2.h"
#include "preview/preview_state.h"

namespace pixmora {

using namespace forms;

void Form2Type::Form_Load() {
  Form_Resize();
  Caption(FolderPath);
  File1.Visible(false);
  // A folder that cannot be listed (gone, not readable, or "ERROR" for a path
  // too deep) leaves the list empty: the window opens on no files and no
  // message is shown.
  try {
    File1.Path(FolderPath);
  } catch (const Error&) {
  }
  File1.Pattern("*.bmp");
  File1.Refresh();
  Command1(0).Caption("次");
  if (File1.ListCountLong() <= 10) Command1(0).Enabled(false);
  Command1(1).Caption("前");
  Command1(1).Enabled(false);
  PageStart = 0;
  MousePointer(vbHourglass);
  for (int i = 0; i <= 9; ++i) {
    Image1(i).Stretch(true);
    if (i > File1.ListCountLong() - 1) {
      ThumbPath[i].clear();
      Image1(i).Visible(false);
    } else {
      ThumbPath[i] = SlotPath(i);
      // Read beside the rest of the page; a file that cannot be read keeps
      // its slot with a placeholder, and a click on it says why. Visible or
      // not as the layout pass left it: the pass on display shows it.
      Image1(i).SetPicture(LoadThumbnail(ThumbPath[i]));
    }
  }
  MousePointer(vbDefault);
}

}  // namespace pixmora
