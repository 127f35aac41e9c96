// The About box's load step and its two buttons.
#include "about/frm_about.h"

namespace pixmora {

using namespace forms;

void frmAboutType::Form_Load() {
  Caption(App.Title() + "のﾊﾞｰｼﾞｮﾝ情報");
  lblVersion.Caption("ﾊﾞｰｼﾞｮﾝ " + std::to_string(App.Major().value()) + "." + std::to_string(App.Minor().value()) +
                     "." + std::to_string(App.Revision().value()));
  lblTitle.Caption(App.Title());
}

void frmAboutType::cmdOK_Click() { Unload(*this); }

void frmAboutType::cmdSysInfo_Click() { StartSysInfo(); }

}  // namespace pixmora
