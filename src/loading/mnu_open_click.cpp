// File, Open: choose a bitmap, remember its folder, show it in both views.
// Every step runs under the continue-on-failure policy; nothing shows a message.
#include "loading/get_folder_part.h"
#include "preview/form2.h"
#include "preview/preview_state.h"
#include "settings/viewer_settings.h"
#include "shell/form1.h"

namespace pixmora {

using namespace forms;

void Form1Type::mnuOpen_Click() {
  ResumeNext resume;
  resume([&] { CommonDialog1.DialogTitle = "フォルダ選択"; });
  resume([&] { CommonDialog1.Filter = "ビットマップファイル|*.bmp"; });
  std::string storedFolder;
  resume([&] { storedFolder = settings::Read(settings::Folder); });
  resume([&] {
    if (!storedFolder.empty()) CommonDialog1.InitDir = storedFolder;
  });
  resume([&] { CommonDialog1.CancelError = true; });
  resume([&] { CommonDialog1.ShowOpen(); });
  if (Err.Number == 0) {
    resume([&] { FolderPath = GetFolderPart(CommonDialog1.FileName); });
    resume([&] { settings::Write(settings::Folder, FolderPath); });
    resume([&] {
      if (mnuPreview.Checked()) Form2.Show();
    });
  }
  // Also after a cancel: the name the dialog held before is shown again.
  resume([&] { Picture1.SetPicture(LoadPicture(CommonDialog1.FileName)); });
  resume([&] { Image1.SetPicture(LoadPicture(CommonDialog1.FileName)); });
}

}  // namespace pixmora
