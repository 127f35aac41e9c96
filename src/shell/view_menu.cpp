// The View menu: the two display modes as a radio pair and the preview
// switch. Each choice is stored at once, also when nothing changes.
#include "settings/viewer_settings.h"
#include "shell/form1.h"

namespace pixmora {

void Form1Type::RestoreViewSettings() {
  // Sets marks, never clears one: at design time none is set.
  if (settings::SelectsImageMode(settings::Read(settings::Target))) {
    mnuImage.Checked(true);
    Image1.Visible(true);
    Picture1.Visible(false);
  } else {
    mnuPicture.Checked(true);
    Picture1.Visible(true);
    Image1.Visible(false);
  }
  if (settings::SwitchesPreviewOn(settings::Read(settings::Preview))) mnuPreview.Checked(true);
}

void Form1Type::mnuPicture_Click() {
  settings::Write(settings::Target, settings::kTargetPicture);
  mnuPicture.Checked(true);
  Picture1.Visible(true);
  mnuImage.Checked(false);
  Image1.Visible(false);
}

void Form1Type::mnuImage_Click() {
  settings::Write(settings::Target, settings::kTargetImage);
  mnuImage.Checked(true);
  Image1.Visible(true);
  Form_Resize();  // Image1 did not follow the window while it was hidden
  mnuPicture.Checked(false);
  Picture1.Visible(false);
}

void Form1Type::mnuPreview_Click() {
  // The switch opens and closes nothing; later opens read it.
  if (mnuPreview.Checked()) {
    mnuPreview.Checked(false);
    settings::Write(settings::Preview, settings::kPreviewOff);
  } else {
    mnuPreview.Checked(true);
    settings::Write(settings::Preview, settings::kPreviewOn);
  }
}

}  // namespace pixmora
