// The main window: two views of the current picture (Picture1 at its own
// size, Image1 stretched), the menu bar and the open dialog.
#pragma once

#include "platform/forms.h"

namespace pixmora {

class Form1Type : public forms::Form {
 public:
  Form1Type();

  forms::CommonDialog CommonDialog1;
  forms::PictureBox Picture1;
  forms::Image Image1;

  forms::Menu mnuFile, mnuOpen, mnuSep1, mnuPrint, mnuSep2, mnuEnd;
  forms::Menu mnuView, mnuImage, mnuPicture, mnuSep3, mnuPreview;
  forms::Menu mnuHelp, mnuVersion;

  void Form_Load() override;
  void Form_Resize() override;
  void Form_QueryUnload(forms::Integer& Cancel, forms::Integer UnloadMode) override;

  void mnuOpen_Click();
  void mnuPrint_Click();
  void mnuEnd_Click();
  void mnuImage_Click();
  void mnuPicture_Click();
  void mnuPreview_Click();
  void mnuVersion_Click();
  void Picture1_OLEDragDrop(forms::DataObject& Data, forms::Long& Effect, forms::Integer Button, forms::Integer Shift,
                            forms::Single x, forms::Single y);
  void Image1_OLEDragDrop(forms::DataObject& Data, forms::Long& Effect, forms::Integer Button, forms::Integer Shift,
                          forms::Single x, forms::Single y);

 protected:
  void Design() override;

 private:
  void RestoreViewSettings();
};

extern Form1Type Form1;

}  // namespace pixmora
