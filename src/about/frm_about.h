// The About box: the application's title and version, its icon, two fixed
// texts and an etched rule, OK, and a button that starts the desktop's
// system-information program.
#pragma once

#include <string>

#include "platform/controls/label.h"
#include "platform/controls/line.h"
#include "platform/forms.h"

namespace pixmora {

class frmAboutType : public forms::Form {
 public:
  frmAboutType();

  forms::CommandButton cmdOK;
  forms::PictureBox picIcon;
  forms::CommandButton cmdSysInfo;
  forms::Label lblDescription;
  forms::Label lblDisclaimer;
  forms::Label lblTitle;
  forms::Label lblVersion;
  forms::ControlArray<forms::Line, 2> Line1;

  void StartSysInfo();
  forms::Boolean GetKeyValue(const forms::Long& KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                             std::string& KeyVal);

  void Form_Load() override;
  void cmdOK_Click();
  void cmdSysInfo_Click();

 protected:
  void Design() override;
};

extern frmAboutType frmAbout;

}  // namespace pixmora
