// The main window's start-up, resizing, closing, Print and Exit.
#include "shell/form1.h"

#include "preview/form2.h"

namespace pixmora {

using namespace forms;

void Form1Type::Form_Load() {
  Caption("Pixmora");
  // Each quotient is handed on unrounded; the screen is read afresh each time.
  Width(Screen.Width() / 3.0f);
  Height(Screen.Height() / 3.0f);
  Left(Screen.Width() / 10.0f);
  Top(Screen.Height() / 10.0f);

  Picture1.Top(0);
  Picture1.Left(0);
  Picture1.Width(ScaleWidth());
  Picture1.Height(ScaleHeight());
  Picture1.OLEDropMode(vbOLEDropManual);
  Picture1.AutoSize(true);

  Image1.Top(0);
  Image1.Left(0);
  Image1.Width(ScaleWidth());
  Image1.Height(ScaleHeight());
  Image1.OLEDropMode(vbOLEDropManual);
  Image1.Stretch(true);

  RestoreViewSettings();
}

void Form1Type::Form_Resize() {
  // Picture1 keeps its picture's size; a hidden Image1 is brought up to date
  // when Image mode is chosen.
  if (Image1.Visible()) {
    Image1.Width(ScaleWidth());
    Image1.Height(ScaleHeight());
  }
}

void Form1Type::Form_QueryUnload(Integer& Cancel, Integer UnloadMode) {
  (void)UnloadMode;
  // The other window may be the About box, which outlives this one.
  if (Forms.Count() > 1) Unload(Form2);
  Cancel = 0;
}

void Form1Type::mnuEnd_Click() { Unload(*this); }

void Form1Type::mnuPrint_Click() {
  // A print that fails (no printer, a queue that refuses the job) is reported
  // as the layer reports any error a handler leaves, and the program goes on.
  if (MsgBox("印刷しますか？", vbYesNo + vbQuestion, "Pixmora") == vbYes) PrintForm();
}

}  // namespace pixmora
