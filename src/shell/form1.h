// The main window: two views of the current picture (Picture1 at its own
// size, Image1 stretched), the menu bar and the open dialog. Its handlers
// live beside the work they do; each group below names the file that holds it.
#pragma once

#include "platform/forms.h"

namespace pixmora {

class Form1Type : public forms::Form {
 public:
  // form1_design.cpp: the controls and the menu bar as laid out before
  // Form_Load, and the wiring of their events
  Form1Type();

  forms::CommonDialog CommonDialog1;
  forms::PictureBox Picture1;
  forms::Image Image1;

  forms::Menu mnuFile, mnuOpen, mnuSep1, mnuPrint, mnuSep2, mnuEnd;
  forms::Menu mnuView, mnuImage, mnuPicture, mnuSep3, mnuPreview;
  forms::Menu mnuHelp, mnuVersion;

 protected:
  void Design() override;

 public:
  // form1.cpp: start-up, resizing, closing, 印刷 and 終了
  void Form_Load() override;
  void Form_Resize() override;
  void Form_QueryUnload(forms::Integer& Cancel, forms::Integer UnloadMode) override;
  void mnuPrint_Click();
  void mnuEnd_Click();

  // view_menu.cpp: 表示
  void mnuImage_Click();
  void mnuPicture_Click();
  void mnuPreview_Click();

 private:
  void RestoreViewSettings();

 public:
  // loading/mnu_open_click.cpp: ファイル, 開く
  void mnuOpen_Click();

  // loading/file_drop.cpp: a file dropped on either view
  void Picture1_OLEDragDrop(forms::DataObject& Data, forms::Long& Effect, forms::Integer Button, forms::Integer Shift,
                            forms::Single x, forms::Single y);
  void Image1_OLEDragDrop(forms::DataObject& Data, forms::Long& Effect, forms::Integer Button, forms::Integer Shift,
                          forms::Single x, forms::Single y);

  // about/mnu_version_click.cpp: ヘルプ, バージョン
  void mnuVersion_Click();
};

extern Form1Type Form1;

}  // namespace pixmora
