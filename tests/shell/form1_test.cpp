// The main window offscreen: start-up, the View menu, resizing, printing and closing.
#include "shell/form1.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QWidget>

#include "platform/forms.h"
#include "platform/testing/testing.h"
#include "preview/form2.h"
#include "settings/viewer_settings.h"
#include "support/scripted_modal.h"
#include "support/test_env.h"

using pixmora::Form1;
namespace settings = pixmora::settings;
namespace ft = forms::testing;

namespace {

// Form1 and Form2 are global objects shared by every test, so each test has to start with both
// unloaded and with no settings file. The tests act through the native Qt objects and then read
// the result back from the form's properties, the settings and the recorded messages.
class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before the test and not after it, so settings left by a run that stopped halfway cannot
    // choose the start-up mode here.
    QFile::remove(pixmora_test::SettingsFilePath());
    // The unloads in TearDown can themselves mark the program as ended, so the mark is cleared
    // before the next test looks at it.
    ft::ResetProgramEnded();
  }
  void TearDown() override {
    // Also runs after a test that has already closed both windows, so unloading a form that is not
    // loaded has to stay harmless.
    forms::Unload(Form1);
    forms::Unload(pixmora::Form2);
    QApplication::processEvents();
  }
  // Goes through the QAction, as a user's choice does, so a checkable item's own toggling takes
  // part in the test.
  static void Click(forms::Menu& item) { ft::NativeAction(item)->trigger(); }
  static std::string Stored(const settings::Key& key) {
    // The default text tells a key that was never written from one that holds a value.
    return forms::GetSetting("Pixmora", "Setting", key.name, "<absent>");
  }
  static QWidget* Client() { return ft::NativeClientArea(Form1); }
  pixmora_test::ScriptedModal modal;
};

TEST_F(Form1Test, LoadPlacesTheWindowFromTheScreenAndBothViewsOverTheClientArea) {
  Form1.Show();
  EXPECT_EQ(Form1.Caption(), "Pixmora");
  EXPECT_FLOAT_EQ(Form1.Width(), forms::Screen.Width() / 3.0f);
  EXPECT_FLOAT_EQ(Form1.Height(), forms::Screen.Height() / 3.0f);
  EXPECT_FLOAT_EQ(Form1.Left(), forms::Screen.Width() / 10.0f);
  EXPECT_FLOAT_EQ(Form1.Top(), forms::Screen.Height() / 10.0f);
  // The casts give both views one common pointer type, which the braced list needs.
  for (const forms::Control* view :
       {static_cast<forms::Control*>(&Form1.Picture1), static_cast<forms::Control*>(&Form1.Image1)}) {
    EXPECT_EQ(view->Left(), 0);
    EXPECT_EQ(view->Top(), 0);
  }
  EXPECT_FLOAT_EQ(Form1.Image1.Width(), Form1.ScaleWidth());
  EXPECT_FLOAT_EQ(Form1.Image1.Height(), Form1.ScaleHeight());
  EXPECT_EQ(Form1.Picture1.OLEDropMode(), forms::vbOLEDropManual);
  EXPECT_EQ(Form1.Image1.OLEDropMode(), forms::vbOLEDropManual);
  EXPECT_TRUE(Form1.Picture1.AutoSize());
  EXPECT_TRUE(Form1.Image1.Stretch());
  // The client area ends at the window's bottom edge, so its top equals whatever height is left
  // above it: in a window 300 high with a client area of 276, y must be 24.
  EXPECT_EQ(Client()->y(), ft::NativeWindow(Form1)->height() - Client()->height());  // below the menu bar
  EXPECT_EQ(Stored(settings::Target), "<absent>");                                   // start-up writes nothing
}

// The two texts are what is stored before start-up; the two flags are what the window must then
// show.
struct RestoreRow {
  const char* name;
  const char* target;   // nullptr: nothing stored
  const char* preview;  // nullptr: nothing stored
  bool imageMode;
  bool previewOn;
};

class RestoreTest : public Form1Test, public ::testing::WithParamInterface<RestoreRow> {};

TEST_P(RestoreTest, OnlyTheExactTextsSelectImageModeAndThePreview) {
  const RestoreRow& row = GetParam();
  // Written before Show, because the window takes its mode from the settings as it loads. A
  // nullptr skips the write and leaves the key absent, which selects image mode, while a stored
  // text other than exactly "Image" selects picture mode.
  if (row.target) settings::Write(settings::Target, row.target);
  if (row.preview) settings::Write(settings::Preview, row.preview);
  Form1.Show();
  EXPECT_EQ(Form1.mnuImage.Checked(), row.imageMode);
  EXPECT_EQ(Form1.mnuPicture.Checked(), !row.imageMode);
  EXPECT_EQ(Form1.Image1.Visible(), row.imageMode);
  EXPECT_EQ(Form1.Picture1.Visible(), !row.imageMode);
  EXPECT_EQ(Form1.mnuPreview.Checked(), row.previewOn);
  // The native marks are checked apart from the form's properties, since the two could disagree.
  EXPECT_EQ(ft::NativeAction(Form1.mnuImage)->isChecked(), row.imageMode);
  EXPECT_EQ(ft::NativeAction(Form1.mnuPicture)->isChecked(), !row.imageMode);
}

INSTANTIATE_TEST_SUITE_P(Rows, RestoreTest,
                         ::testing::Values(RestoreRow{"NothingStored", nullptr, nullptr, true, false},
                                           RestoreRow{"Image", "Image", "Off", true, false},
                                           RestoreRow{"LowerCaseImage", "image", nullptr, false, false},
                                           RestoreRow{"EmptyTarget", "", nullptr, false, false},
                                           RestoreRow{"ImageWithSpace", "Image ", nullptr, false, false},
                                           RestoreRow{"Picture", "Picture", nullptr, false, false},
                                           RestoreRow{"PreviewOn", nullptr, "On", true, true},
                                           RestoreRow{"LowerCaseOn", nullptr, "on", true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(Form1Test, ViewModesSwitchAsARadioPairAndAreStoredEachTime) {
  Form1.Show();
  Click(Form1.mnuPicture);
  EXPECT_EQ(Stored(settings::Target), "Picture");
  EXPECT_TRUE(Form1.mnuPicture.Checked());
  EXPECT_FALSE(Form1.mnuImage.Checked());
  EXPECT_TRUE(Form1.Picture1.Visible());
  EXPECT_FALSE(Form1.Image1.Visible());
  EXPECT_FALSE(ft::NativeAction(Form1.mnuImage)->isChecked());

  Click(Form1.mnuPicture);  // the mode already on: stays on
  // Triggering a checkable QAction that stands alone turns its mark off, so this looks at the
  // native mark and not only at the form's property.
  EXPECT_TRUE(ft::NativeAction(Form1.mnuPicture)->isChecked());

  Click(Form1.mnuImage);
  EXPECT_EQ(Stored(settings::Target), "Image");
  EXPECT_TRUE(Form1.mnuImage.Checked());
  EXPECT_FALSE(Form1.mnuPicture.Checked());
  EXPECT_TRUE(Form1.Image1.Visible());
  EXPECT_FALSE(Form1.Picture1.Visible());

  // Without the removal, the "Image" stored by the click before would satisfy the last check even
  // if this click wrote nothing.
  QFile::remove(pixmora_test::SettingsFilePath());
  Click(Form1.mnuImage);  // written again although nothing changes
  EXPECT_EQ(Stored(settings::Target), "Image");
}

TEST_F(Form1Test, ImageFollowsTheWindowOnlyInImageModeAndCatchesUpWhenChosen) {
  Form1.Show();
  QWidget* window = ft::NativeWindow(Form1);
  window->resize(500, 300);
  EXPECT_FLOAT_EQ(Form1.Image1.Width(), Form1.ScaleWidth());
  EXPECT_FLOAT_EQ(Form1.Image1.Height(), Form1.ScaleHeight());

  Click(Form1.mnuPicture);
  // Both sizes are taken after the switch to picture mode and before the resize, so any difference
  // comes from the resize alone.
  const float pictureWidth = Form1.Picture1.Width();
  const float imageWidth = Form1.Image1.Width();
  window->resize(640, 420);
  EXPECT_FLOAT_EQ(Form1.Picture1.Width(), pictureWidth);
  EXPECT_FLOAT_EQ(Form1.Image1.Width(), imageWidth);  // hidden: left alone

  Click(Form1.mnuImage);
  EXPECT_FLOAT_EQ(Form1.Image1.Width(), Form1.ScaleWidth());
  EXPECT_FLOAT_EQ(Form1.Image1.Height(), Form1.ScaleHeight());
  // Compares the native sizes in pixels, where the two checks above compare the form's own units.
  EXPECT_EQ(ft::NativeWidget(Form1.Image1)->size(), Client()->size());
}

TEST_F(Form1Test, PreviewSwitchFlipsAndStoresButOpensNothing) {
  Form1.Show();
  Click(Form1.mnuPreview);
  EXPECT_TRUE(Form1.mnuPreview.Checked());
  EXPECT_EQ(Stored(settings::Preview), "On");
  EXPECT_FALSE(pixmora::Form2.IsLoaded());
  Click(Form1.mnuPreview);
  EXPECT_FALSE(Form1.mnuPreview.Checked());
  EXPECT_EQ(Stored(settings::Preview), "Off");
}

TEST_F(Form1Test, PrintAsksFirstAndNoDoesNothing) {
  Form1.Show();
  // The answer is queued before the click because the question is asked and answered while the
  // click is still being handled.
  modal.msgBoxAnswers = {forms::vbNo};
  Click(Form1.mnuPrint);
  // A single message also shows that no printing was tried: without a printer, an attempt adds an
  // error message, as the next test expects.
  ASSERT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(modal.messages[0].prompt, "印刷しますか？");
  // 36 is vbQuestion (32) plus vbYesNo (4).
  EXPECT_EQ(modal.messages[0].buttons, 36);
  EXPECT_EQ(modal.messages[0].title, "Pixmora");
}

TEST_F(Form1Test, PrintYesWithoutAPrinterIsReportedAsARunTimeErrorAndTheProgramGoesOn) {
  // This test's print server does not exist (see main), so there is no printer.
  Form1.Show();
  modal.msgBoxAnswers = {forms::vbYes};
  Click(Form1.mnuPrint);
  // Message 0 is the question and message 1 the error that follows the Yes. The assertion stops
  // the test before an index past the end.
  ASSERT_EQ(modal.messages.size(), 2u);
  EXPECT_EQ(modal.messages[1].prompt, "実行時エラー '482':\n\n印刷できませんでした");
  EXPECT_EQ(modal.messages[1].buttons, forms::vbCritical + forms::vbOKOnly);
  EXPECT_EQ(modal.messages[1].title, forms::App.Title());
  EXPECT_TRUE(Form1.IsLoaded());
}

// A form the main window knows nothing about, used to show that closing the main window unloads
// the preview and not simply every open form.
class OtherWindow : public forms::Form {
 public:
  OtherWindow() : Form({.caption = "Other", .clientWidth = 1500, .clientHeight = 1500}) {}
};

// The program counts as ended once no window is left loaded: at once in the first round, where the
// preview goes with the main window, and only after the other window is unloaded in the second.
TEST_F(Form1Test, ClosingUnloadsThePreviewButNotAnotherWindow) {
  Form1.Show();
  pixmora::Form2.Show();
  Click(Form1.mnuEnd);
  EXPECT_FALSE(Form1.IsLoaded());
  EXPECT_FALSE(pixmora::Form2.IsLoaded());
  EXPECT_TRUE(ft::ProgramEnded());

  // The first round left the mark set, which would make the later check for a program still
  // running fail.
  ft::ResetProgramEnded();
  OtherWindow about;
  Form1.Show();
  about.Show();
  ft::NativeWindow(Form1)->close();  // the close box
  EXPECT_FALSE(Form1.IsLoaded());
  EXPECT_TRUE(about.IsLoaded());
  EXPECT_FALSE(ft::ProgramEnded());
  // Unloaded here while the local object still exists; TearDown only knows the two global forms.
  forms::Unload(about);
  EXPECT_TRUE(ft::ProgramEnded());
}

}  // namespace
