// The About box as it is laid out before Form_Load: design places and sizes
// in tab order, the etched rule and the wiring of its buttons.
#include "about/frm_about.h"
#include "platform/pictures/icon_picture.h"

namespace pixmora {

using namespace forms;

frmAboutType frmAbout;

frmAboutType::frmAboutType()
    : Form({.caption = "ﾊﾞｰｼﾞｮﾝ情報",
            .clientWidth = 5730,
            .clientHeight = 3555,
            .clientLeft = 2340,
            .clientTop = 1935,
            .border = BorderStyle::FixedDialog}) {}

void frmAboutType::Design() {
  cmdOK.Create(*this, "OK", 4260, 2625, 1310, 345);
  cmdOK.Default(true);
  cmdOK.Cancel(true);

  picIcon.Create(*this, 240, 240, 540, 540);
  picIcon.BorderStyle(vbFixedSingle);
  picIcon.SetPicture(ProgramIconPicture());
  picIcon.AutoSize(true);  // the icon and the frame round it: 540 twips each way again

  cmdSysInfo.Create(*this, "ｼｽﾃﾑ情報(&S)...", 4260, 3075, 1310, 345);

  lblDescription.Create(*this, "ｱﾌﾟﾘｹｰｼｮﾝの説明", 1050, 1125, 3885, 1170);
  lblDescription.ForeColor(0x00000000);
  lblDisclaimer.Create(*this, "警告: ...", 255, 2625, 3870, 825);
  lblDisclaimer.ForeColor(0x00000000);
  lblTitle.Create(*this, "ｱﾌﾟﾘｹｰｼｮﾝ ﾀｲﾄﾙ", 1050, 240, 3885, 480);
  lblTitle.ForeColor(0x00000000);
  lblVersion.Create(*this, "ﾊﾞｰｼﾞｮﾝ", 1050, 780, 3885, 225);

  // The etched rule: a grey line with a white one just below it.
  Line1(1).Create(*this, 90, 2445, 5654, 2445);
  Line1(1).BorderColor(0x00808080);
  Line1(1).BorderStyle(vbBSInsideSolid);
  Line1(1).BorderWidth(1);
  Line1(0).Create(*this, 105, 2460, 5654, 2460);
  Line1(0).BorderColor(0x00FFFFFF);
  Line1(0).BorderWidth(2);

  cmdOK.OnClick([this] { cmdOK_Click(); });
  cmdSysInfo.OnClick([this] { cmdSysInfo_Click(); });
}

}  // namespace pixmora
