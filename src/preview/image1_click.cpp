// Image1_Click: the clicked thumbnail's file in both views of the main window.
#include "loading/show_not_bitmap.h"
#include "preview/form2.h"
#include "preview/preview_state.h"
#include "shell/form1.h"

namespace pixmora {

using namespace forms;

void Form2Type::Image1_Click(Integer Index) {
  const std::string& path = ThumbPath[Index.value()];
  // Each view gets its own read of the file. Both are read before either
  // view changes, so a file that cannot be read (the placeholder's, or one
  // gone since its page was filled) leaves the main window as it was.
  Picture forPicture1, forImage1;
  try {
    forPicture1 = LoadPicture(path);
    forImage1 = LoadPicture(path);
  } catch (const Error&) {
    ShowNotBitmap();
    return;
  }
  Form1.Picture1.SetPicture(std::move(forPicture1));
  Form1.Image1.SetPicture(std::move(forImage1));
}

}  // namespace pixmora
