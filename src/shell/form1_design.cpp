// The main window as it is laid out before Form_Load: design places and
// sizes, the menu bar in display order, and the wiring of its events.
#include "shell/form1.h"

namespace pixmora {

using namespace forms;

Form1Type Form1;

// These values last only until Form_Load, which sets its own caption, size and place.
Form1Type::Form1Type()
    : Form({.caption = "Form1", .clientWidth = 3840, .clientHeight = 2265, .clientLeft = 1650, .clientTop = 1605}) {}

void Form1Type::Design() {
  // Assigning a fresh object drops whatever the dialog held before Design ran.
  CommonDialog1 = CommonDialog{};
  // Provisional places: Form_Load moves both views to the corner and sizes them to the client
  // area.
  Image1.Create(*this, 2040, 240, 1095, 1095);
  Picture1.Create(*this, 480, 480, 1095, 735);

  // Each heading is created before the items that name it as their parent. In a caption "&" marks
  // the access key, and "-" alone makes a separator.
  mnuFile.Create(*this, "ファイル(&F)");
  mnuOpen.Create(mnuFile, "開く(&O)");
  mnuSep1.Create(mnuFile, "-");
  mnuPrint.Create(mnuFile, "印刷(&P)");
  mnuSep2.Create(mnuFile, "-");
  mnuEnd.Create(mnuFile, "終了(&X)");
  mnuView.Create(*this, "表示(&V)");
  mnuImage.Create(mnuView, "フォームサイズに合わせる");
  mnuPicture.Create(mnuView, "画像サイズに合わせる");
  mnuSep3.Create(mnuView, "-");
  mnuPreview.Create(mnuView, "プレビュー表示");
  mnuHelp.Create(*this, "ヘルプ(&H)");
  mnuVersion.Create(mnuHelp, "バージョン(&V)");

  // Only commands get a handler; headings and separators have none.
  mnuOpen.OnClick([this] { mnuOpen_Click(); });
  mnuPrint.OnClick([this] { mnuPrint_Click(); });
  mnuEnd.OnClick([this] { mnuEnd_Click(); });
  mnuImage.OnClick([this] { mnuImage_Click(); });
  mnuPicture.OnClick([this] { mnuPicture_Click(); });
  mnuPreview.OnClick([this] { mnuPreview_Click(); });
  mnuVersion.OnClick([this] { mnuVersion_Click(); });
  // Data and Effect go on by reference, so what the handler sets in them reaches the caller.
  // Form_Load's manual drop mode is what lets these events come.
  Picture1.OnOLEDragDrop([this](DataObject& Data, Long& Effect, Integer Button, Integer Shift, Single x, Single y) {
    Picture1_OLEDragDrop(Data, Effect, Button, Shift, x, y);
  });
  Image1.OnOLEDragDrop([this](DataObject& Data, Long& Effect, Integer Button, Integer Shift, Single x, Single y) {
    Image1_OLEDragDrop(Data, Effect, Button, Shift, x, y);
  });
}

}  // namespace pixmora
