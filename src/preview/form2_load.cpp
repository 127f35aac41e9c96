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
  ThumbnailLoader thumbnails(PagePaths());  // the page's files are read together, taken below in slot order
  for (int i = 0; i <= 9; ++i) {
    Image1(i).Stretch(true);
    if (i > File1.ListCountLong() - 1) {
      ThumbPath[i].clear();
      Image1(i).Visible(false);
    } else {
      ThumbPath[i] = SlotPath(i);
      FillSlot(thumbnails, i);  // visible or not as the layout pass left it; the pass on display shows it
    }
  }
  MousePointer(vbDefault);
}

}  // namespace pixmora
