// The About box offscreen: its texts from the title and version, its layout,
// the keys that close it or press System Info, and its life beside the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "about/frm_about.h"
#include "platform/testing/app_testing.h"
#include "platform/testing/testing.h"
#include "shell/form1.h"
#include "support/scripted_modal.h"

namespace {

using namespace forms;
using pixmora::Form1;
using pixmora::frmAbout;

// Compared as exact text, half-width katakana included, so a full-width spelling would fail.
const char kNotAvailable[] = "現時点ではｼｽﾃﾑ情報を使用できません";

// Works on the program's own global forms, not on copies. What a test changes in them, in the
// application's title or version, or in the environment would therefore reach the next test unless
// TearDown undid it.
class AboutDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // No hive: System Info can only answer with its message.
    qputenv("PIXMORA_HKLM", "/nonexistent/pixmora-test/HKEY_LOCAL_MACHINE.reg");
    forms::testing::ResetProgramEnded();
  }
  // The unloads come first: closing the last loaded form marks the program as ended, so the flag
  // has to be reset after them. A test may already have closed either window itself.
  void TearDown() override {
    Unload(frmAbout);
    Unload(Form1);
    forms::testing::ResetAppIdentity();
    forms::testing::ResetProgramEnded();
    qunsetenv("PIXMORA_HKLM");
  }

  // Opens the box the way the Version command does and waits until it has the focus.
  QWidget* OpenAbout() {
    Form1.mnuVersion_Click();
    QWidget* window = forms::testing::NativeWindow(frmAbout);
    if (window) {
      window->activateWindow();
      (void)QTest::qWaitForWindowActive(window);
    }
    // Null when the box has no native window, so callers assert on it before using it. A wait for
    // the focus that times out is not reported here.
    return window;
  }

  // Gives null when the native widget is not a push button.
  QPushButton* Button(const CommandButton& b) { return qobject_cast<QPushButton*>(forms::testing::NativeWidget(b)); }

  // Collects the message boxes a test brings up; the key tests read their prompt, buttons and
  // title from it.
  pixmora_test::ScriptedModal modal;
};

// One row: the title and version parts to set, then the caption and version text expected from
// them. The name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct TextCase {
  const char* name;
  std::string title;
  int major, minor, revision;
  std::string caption, version;
};

class AboutTexts : public AboutDialog, public ::testing::WithParamInterface<TextCase> {};

TEST_P(AboutTexts, FillsCaptionTitleAndVersionFromTheApplication) {
  const TextCase& c = GetParam();
  // The title and version must be set before the box opens, because it takes its texts while
  // loading; a later change does not reach an open box.
  forms::testing::SetAppTitle(c.title);
  forms::testing::SetAppVersion(c.major, c.minor, c.revision);
  QWidget* window = OpenAbout();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(frmAbout.Caption(), c.caption);
  // The form's property and the native title bar are checked separately, since one could change
  // without the other.
  EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
  EXPECT_EQ(frmAbout.lblTitle.Caption(), c.title);
  EXPECT_EQ(frmAbout.lblVersion.Caption(), c.version);
  // The fixed texts never change.
  EXPECT_EQ(frmAbout.lblDescription.Caption(), "ｱﾌﾟﾘｹｰｼｮﾝの説明");
  EXPECT_EQ(frmAbout.lblDisclaimer.Caption(), "警告: ...");
  EXPECT_EQ(frmAbout.cmdOK.Caption(), "OK");
  EXPECT_EQ(frmAbout.cmdSysInfo.Caption(), "ｼｽﾃﾑ情報(&S)...");
}

// The parts are joined as plain numbers: 2, 15 and 3 give 2.15.3, with no padding. An empty title
// is no error and leaves the caption with its suffix alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, AboutTexts,
    ::testing::Values(TextCase{"BuildsTitleAndVersion", "Pixmora", 1, 0, 0, "Pixmoraのﾊﾞｰｼﾞｮﾝ情報", "ﾊﾞｰｼﾞｮﾝ 1.0.0"},
                      TextCase{"EmptyTitleLeavesOnlyTheSuffix", "", 1, 0, 0, "のﾊﾞｰｼﾞｮﾝ情報", "ﾊﾞｰｼﾞｮﾝ 1.0.0"},
                      TextCase{"TwoDigitPartsWithoutLeadingZeros", "Pixmora", 2, 15, 3, "Pixmoraのﾊﾞｰｼﾞｮﾝ情報",
                               "ﾊﾞｰｼﾞｮﾝ 2.15.3"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

TEST_F(AboutDialog, ControlsStandAtTheirPlacesWithLabelsInBlack) {
  ASSERT_NE(OpenAbout(), nullptr);
  auto place = [](const Control& c) { return std::vector<Single>{c.Left(), c.Top(), c.Width(), c.Height()}; };
  // Places are in twips, 15 to a pixel. The width 1310 is no whole number of pixels (87.33), so
  // this also checks that the design value comes back unrounded.
  EXPECT_EQ(place(frmAbout.cmdOK), (std::vector<Single>{4260, 2625, 1310, 345}));
  EXPECT_EQ(place(frmAbout.cmdSysInfo), (std::vector<Single>{4260, 3075, 1310, 345}));
  EXPECT_EQ(place(frmAbout.lblDescription), (std::vector<Single>{1050, 1125, 3885, 1170}));
  EXPECT_EQ(place(frmAbout.lblDisclaimer), (std::vector<Single>{255, 2625, 3870, 825}));
  EXPECT_EQ(place(frmAbout.lblTitle), (std::vector<Single>{1050, 240, 3885, 480}));
  EXPECT_EQ(place(frmAbout.lblVersion), (std::vector<Single>{1050, 780, 3885, 225}));
  EXPECT_EQ(frmAbout.ScaleWidth(), 5730);
  EXPECT_EQ(frmAbout.ScaleHeight(), 3555);
  for (const Label* l : {&frmAbout.lblDescription, &frmAbout.lblDisclaimer, &frmAbout.lblTitle})
    EXPECT_EQ(l->ForeColor(), 0x000000);
  // OK is both the default and the cancel button, which is why Enter and Esc can both close the
  // box in the key tests below.
  EXPECT_TRUE(frmAbout.cmdOK.Default());
  EXPECT_TRUE(frmAbout.cmdOK.Cancel());
  EXPECT_FALSE(frmAbout.cmdSysInfo.Default());
  EXPECT_FALSE(frmAbout.cmdSysInfo.Cancel());
}

TEST_F(AboutDialog, ShowsTheIconAndTheEtchedRule) {
  QWidget* window = OpenAbout();
  ASSERT_NE(window, nullptr);
  // AutoSize: the box takes the 32 x 32 icon's size and its two-pixel frame,
  // 540 twips each way, at its design corner.
  EXPECT_EQ(frmAbout.picIcon.GetPicture().PixelWidth(), 32);
  EXPECT_EQ(frmAbout.picIcon.GetPicture().PixelHeight(), 32);
  EXPECT_EQ(frmAbout.picIcon.BorderStyle(), vbFixedSingle);
  // In pixels: 32 for the icon and 2 for the frame on each side make 36, so the box covers 16 to
  // 51. The frame is probed at those two edges below.
  EXPECT_EQ(forms::testing::NativeWidget(frmAbout.picIcon)->geometry(), QRect(16, 16, 36, 36));
  EXPECT_EQ(frmAbout.picIcon.Width(), 540);

  const QImage shot = forms::testing::NativeClientArea(frmAbout)->grab().toImage();
  // This point lies outside both the icon box and the rule, so it gives the plain background the
  // other pixels are compared with. The fixed positions hold for a screen scale of one.
  const QColor background = shot.pixelColor(2, 2);
  // A sunken frame: dark above and to the left, light below and to the right.
  EXPECT_LT(shot.pixelColor(30, 16).lightness(), background.lightness());
  EXPECT_LT(shot.pixelColor(16, 30).lightness(), background.lightness());
  EXPECT_GT(shot.pixelColor(30, 51).lightness(), background.lightness());
  EXPECT_GT(shot.pixelColor(51, 30).lightness(), background.lightness());
  // The icon's corner is transparent: the dialog's background shows through.
  EXPECT_EQ(shot.pixelColor(18, 18), background);
  // Its arched opening is purple.
  const QColor arch = shot.pixelColor(18 + 15, 18 + 24);
  // The icon starts at 18 (16 for the box, 2 for its frame), so the pixel read is 15 across and 24
  // down in the icon. Margins over green test for a purple hue without fixing an exact shade.
  EXPECT_GT(arch.blue(), arch.green() + 60);
  EXPECT_GT(arch.red(), arch.green() + 40);

  // 2445 twips is row 163: grey; the white line below covers rows 164 and 165,
  // starting one pixel further right.
  EXPECT_EQ(shot.pixelColor(100, 163), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(shot.pixelColor(100, 164), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(100, 165), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(100, 166), background);
  // Column 6 tells the two lines apart: the grey one is already there, the white one begins at 7.
  EXPECT_EQ(shot.pixelColor(6, 163), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(shot.pixelColor(6, 164), background);
  EXPECT_EQ(shot.pixelColor(7, 164), QColor(Qt::white));
}

TEST_F(AboutDialog, OpensWithTheFocusOnOkAndTabsBetweenTheButtonsOnly) {
  QWidget* window = OpenAbout();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(QApplication::focusWidget(), Button(frmAbout.cmdOK));
  // Each Tab goes to whatever holds the focus at that moment. Coming back to OK after two presses
  // shows that no other control, such as the icon box, is a tab stop.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Button(frmAbout.cmdSysInfo));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Button(frmAbout.cmdOK));
}

// One key press, the button that has the focus before it, and the outcome expected.
struct KeyCase {
  const char* name;
  bool focusOnSysInfo;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool closes;  // else System Info is pressed: its message comes and the box stays
};

class AboutKeys : public AboutDialog, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AboutKeys, KeyPressesTheRightButton) {
  const KeyCase& c = GetParam();
  QWidget* window = OpenAbout();
  ASSERT_NE(window, nullptr);
  // Without this the focus stays on OK, where the box opens with it.
  if (c.focusOnSysInfo) frmAbout.cmdSysInfo.SetFocus();
  // Through the window, as the desktop delivers keys: that is where access keys are looked up.
  QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
  // Lets events still queued by the key press run before the outcome is checked.
  QApplication::processEvents();
  EXPECT_EQ(frmAbout.IsLoaded(), !c.closes);
  if (c.closes) {
    // Closing must not press System Info as well, which would leave a message here.
    EXPECT_TRUE(modal.messages.empty());
  } else {
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].prompt, kNotAvailable);
    EXPECT_EQ(modal.messages[0].buttons, vbOKOnly);
    EXPECT_EQ(modal.messages[0].title, App.Title());  // no title given: the application's
  }
}

// Enter follows the focus but Esc does not: with System Info focused, Enter presses it while Esc
// still closes through OK. Alt+S comes from the "&S" in the button's caption. Qt has separate
// codes for the main Enter key (Key_Return) and the keypad's (Key_Enter), so each has a row.
INSTANTIATE_TEST_SUITE_P(
    Rows, AboutKeys,
    ::testing::Values(KeyCase{"EnterOnOkCloses", false, Qt::Key_Return, Qt::NoModifier, true},
                      KeyCase{"KeypadEnterOnOkCloses", false, Qt::Key_Enter, Qt::NoModifier, true},
                      KeyCase{"EscCloses", false, Qt::Key_Escape, Qt::NoModifier, true},
                      KeyCase{"EnterOnSysInfoPressesSysInfo", true, Qt::Key_Return, Qt::NoModifier, false},
                      KeyCase{"EscOnSysInfoStillCloses", true, Qt::Key_Escape, Qt::NoModifier, true},
                      KeyCase{"AltSPressesSysInfo", false, Qt::Key_S, Qt::AltModifier, false}),
    [](const ::testing::TestParamInfo<KeyCase>& row) { return std::string(row.param.name); });

TEST_F(AboutDialog, SecondVersionOnlyBringsTheOpenBoxToTheFront) {
  QWidget* first = OpenAbout();
  ASSERT_NE(first, nullptr);
  const int loaded = Forms.Count();
  // Lays two traces for a second load to disturb: it would overwrite this label, and it would put
  // the new title into the caption.
  frmAbout.lblTitle.Caption("changed since loading");
  forms::testing::SetAppTitle("Another");
  Form1.mnuVersion_Click();
  EXPECT_EQ(forms::testing::NativeWindow(frmAbout), first);
  EXPECT_EQ(Forms.Count(), loaded);
  EXPECT_EQ(frmAbout.lblTitle.Caption(), "changed since loading");  // Form_Load did not run again
  EXPECT_EQ(frmAbout.Caption(), "Pixmoraのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_TRUE(first->isVisible());
}

TEST_F(AboutDialog, ClosingAndOpeningAgainLoadsTheTextsAfresh) {
  forms::testing::SetAppTitle("First");
  ASSERT_NE(OpenAbout(), nullptr);
  Button(frmAbout.cmdOK)->click();
  EXPECT_FALSE(frmAbout.IsLoaded());
  // The Version handler was called without Form1 being loaded, so once the box is closed no form
  // is left.
  EXPECT_EQ(Forms.Count(), 0);

  // The same global form is loaded a second time; texts kept from the first load would still say
  // "First" and 1.0.0.
  forms::testing::SetAppTitle("Second");
  forms::testing::SetAppVersion(2, 15, 3);
  ASSERT_NE(OpenAbout(), nullptr);
  EXPECT_EQ(frmAbout.Caption(), "Secondのﾊﾞｰｼﾞｮﾝ情報");
  EXPECT_EQ(frmAbout.lblTitle.Caption(), "Second");
  EXPECT_EQ(frmAbout.lblVersion.Caption(), "ﾊﾞｰｼﾞｮﾝ 2.15.3");
}

TEST_F(AboutDialog, ClosingThroughTheFrameUnloadsIt) {
  QWidget* window = OpenAbout();
  ASSERT_NE(window, nullptr);
  // Takes the path of the frame's close button, past OK's click handler. The form must be unloaded
  // by it, not merely hidden.
  window->close();
  EXPECT_FALSE(frmAbout.IsLoaded());
}

TEST_F(AboutDialog, IsAFixedDialogWithoutMinimiseOrMaximise) {
  QWidget* window = OpenAbout();
  ASSERT_NE(window, nullptr);
  const Qt::WindowFlags flags = window->windowFlags();
  // The mask keeps only the bits for the window's type, leaving out the button hints checked next.
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // a dialog type would make it owned by the program
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  // Equal smallest and largest sizes are what stop the user from resizing the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->parentWidget(), nullptr);  // no owner
  EXPECT_FALSE(window->isModal());
}

TEST_F(AboutDialog, OutlivesTheMainWindowAndEndsTheProgramWhenClosed) {
  Form1.Show();
  ASSERT_NE(OpenAbout(), nullptr);
  // Two forms are loaded here, so Form_QueryUnload finds a count above one and unloads Form2. The
  // box must not be taken for that other window and has to stay.
  Unload(Form1);
  EXPECT_FALSE(Form1.IsLoaded());
  EXPECT_TRUE(frmAbout.IsLoaded());
  EXPECT_FALSE(forms::testing::ProgramEnded());
  Button(frmAbout.cmdOK)->click();
  // The program ends with its last form, whichever that is, and not with the main window.
  EXPECT_TRUE(forms::testing::ProgramEnded());
}

TEST_F(AboutDialog, MainWindowStaysUsableWhileTheBoxIsOpen) {
  Form1.Show();
  ASSERT_NE(OpenAbout(), nullptr);
  // A modal box would show up here and block input to the main window; the next check looks at the
  // main window itself.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(forms::testing::NativeWindow(Form1)->isEnabled());
}

}  // namespace
