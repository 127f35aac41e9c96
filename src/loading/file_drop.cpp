// A file dropped on either view: the name test, then both loads.
#include "loading/show_not_bitmap.h"
#include "shell/form1.h"

namespace pixmora {

using namespace forms;

namespace {

void DropOnView(Form1Type& form, DataObject& Data) {
  if (!Data.GetFormat(vbCFFiles)) return;  // dropped text and the like
  if (Len(Data.Files(1)) <= 4) {
    ShowNotBitmap();
    return;
  }
  if (LCase(Right(Data.Files(1), 4)) != ".bmp") {
    ShowNotBitmap();
    return;
  }
  // No file's name holds a zero byte (a URL's %00 makes one): the system
  // would read the name only up to it, which names another file.
  if (InStr(1, Data.Files(1), std::string(1, '\0')) != 0) {
    ShowNotBitmap();
    return;
  }
  ResumeNext resume;
  resume([&] { form.Picture1.SetPicture(LoadPicture(Data.Files(1))); });
  resume([&] { form.Image1.SetPicture(LoadPicture(Data.Files(1))); });
  if (Err.Number != 0) ShowNotBitmap();
}

}  // namespace

void Form1Type::Picture1_OLEDragDrop(DataObject& Data, Long&, Integer, Integer, Single, Single) {
  DropOnView(*this, Data);
}

void Form1Type::Image1_OLEDragDrop(DataObject& Data, Long&, Integer, Integer, Single, Single) {
  DropOnView(*this, Data);
}

}  // namespace pixmora
