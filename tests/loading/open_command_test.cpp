// File, Open: the dialog's set-up, the folder bookkeeping and both views,
// with the dialog answered through the modal seam.
#include <QAction>
#include <QDir>
#include <QThread>
#include <QWidget>

#include "loading/form1_fixture.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

// Drives the Open command of the main window and checks what the dialog was given, what both views
// show, and which folder ends up in FolderPath and in the stored settings. A test writes its
// files, loads the window, then queues one answer in `modal` for each command before the command
// runs. The bitmaps in a test differ in size, so the size a view reports tells which file it
// shows.
class OpenCommandTest : public Form1Test {
 protected:
  // Queues the answer first, since the handler asks for it while it runs; std::nullopt stands for
  // a cancel. The handler is called directly, without going through the menu.
  void Open(std::optional<std::string> answer) {
    modal.openAnswers.push_back(std::move(answer));
    Form1.mnuOpen_Click();
  }
  // A nested folder of `folders` levels below the test folder, with a bitmap in it.
  std::string DeepBitmap(int folders, int width) {
    QString sub;
    // Three levels give /d1/d2/d3. A count of zero or less adds none, and the bitmap lands in the
    // test folder itself.
    for (int i = 1; i <= folders; ++i) sub += QString("/d%1").arg(i);
    QDir().mkpath(dir.path() + sub);
    const QString path = dir.path() + sub + "/deep.bmp";
    WriteBmp24(path, width, 3);
    return path.toStdString();
  }
  static int Separators(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')); }
};

// Chosen from the menu, in either display mode, and with the preview window
// opening in between: the two views of one command share one decode.
TEST_F(OpenCommandTest, BothViewsOfOneCommandShareOneDecode) {
  WriteBmp24(QPath("cat.bmp"), 7, 5);
  QThread::msleep(30);  // older than the coarse clock's tick that stamps changes
  LoadMainWindow();
  for (forms::Menu* mode : {&Form1.mnuImage, &Form1.mnuPicture, &Form1.mnuPreview}) {
    forms::testing::NativeAction(*mode)->trigger();
    modal.openAnswers.push_back(Path("cat.bmp"));
    forms::testing::NativeAction(Form1.mnuOpen)->trigger();
    EXPECT_EQ(Shown1(), Size(7, 5));
    // Compares pointers, not pixels: two decodes of the same file would pass the size check but
    // fail here.
    EXPECT_EQ(Form1.Picture1.GetPicture().data(), Form1.Image1.GetPicture().data());
  }
  EXPECT_TRUE(Form2.IsLoaded());
  EXPECT_TRUE(modal.messages.empty());
}

TEST_F(OpenCommandTest, FirstUseAsksWithTitleAndFilterAndNoStartFolder) {
  LoadMainWindow();
  Open(std::nullopt);
  ASSERT_EQ(modal.dialogs.size(), 1u);
  EXPECT_EQ(modal.dialogs[0].title, "フォルダ選択");
  EXPECT_EQ(modal.dialogs[0].filter, "ビットマップファイル|*.bmp");
  EXPECT_EQ(modal.dialogs[0].initDir, "");
  EXPECT_TRUE(modal.messages.empty());
}

TEST_F(OpenCommandTest, ChoosingAFileShowsItAndRemembersItsFolderAlsoAfterARestart) {
  WriteBmp24(QPath("cat.bmp"), 7, 5);
  LoadMainWindow();
  Open(Path("cat.bmp"));
  EXPECT_EQ(Shown1(), Size(7, 5));
  EXPECT_EQ(ShownImage(), Size(7, 5));
  // Both views say, to a screen reader, which file they show.
  for (QWidget* view : {forms::testing::NativeWidget(Form1.Picture1), forms::testing::NativeWidget(Form1.Image1)})
    EXPECT_EQ(view->accessibleDescription(), "cat.bmp");
  EXPECT_EQ(FolderPath, Folder());
  EXPECT_EQ(settings::Read(settings::Folder), Folder());
  EXPECT_TRUE(modal.messages.empty());

  Open(std::nullopt);
  EXPECT_EQ(modal.dialogs.back().initDir, Folder());

  RestartMainWindow();
  Open(std::nullopt);
  EXPECT_EQ(modal.dialogs.back().initDir, Folder()) << "the stored folder, not FolderPath, chooses the start";
}

TEST_F(OpenCommandTest, CancelBeforeAnyChoiceClearsBothViewsAlsoAfterADrop) {
  WriteBmp24(QPath("cat.bmp"), 7, 5);
  LoadMainWindow();
  // Set once the window has loaded, to a folder that holds none of the files used here, so a write
  // by the drop or the cancel would show.
  FolderPath = "/kept/";
  settings::Write(settings::Folder, "/kept/");
  auto data = forms::DataObject::OfFiles({Path("cat.bmp")});
  forms::Long effect = 1;
  Form1.Image1_OLEDragDrop(data, effect, 0, 0, 0, 0);
  ASSERT_EQ(ShownImage(), Size(7, 5));

  // A drop does not count as a choice: with no file yet chosen through the dialog, the cancel
  // empties the views.
  Open(std::nullopt);
  EXPECT_EQ(Shown1(), Size(0, 0));
  EXPECT_EQ(ShownImage(), Size(0, 0));
  EXPECT_EQ(FolderPath, "/kept/");
  EXPECT_EQ(settings::Read(settings::Folder), "/kept/");
  EXPECT_TRUE(modal.messages.empty());
}

TEST_F(OpenCommandTest, CancelAfterAChoiceShowsTheChosenFileAgain) {
  WriteBmp24(QPath("cat.bmp"), 7, 5);
  QDir().mkpath(QPath("other"));
  WriteBmp24(QPath("other/dog.bmp"), 9, 2);
  LoadMainWindow();
  Open(Path("cat.bmp"));
  auto data = forms::DataObject::OfFiles({Path("other/dog.bmp")});
  forms::Long effect = 1;
  Form1.Picture1_OLEDragDrop(data, effect, 0, 0, 0, 0);
  ASSERT_EQ(Shown1(), Size(9, 2));

  // The dialog still holds cat.bmp from the first Open, and the cancel shows that file again in
  // place of the dropped dog.bmp.
  Open(std::nullopt);
  EXPECT_EQ(modal.dialogs.back().fileName, Path("cat.bmp"));
  EXPECT_EQ(Shown1(), Size(7, 5));
  EXPECT_EQ(ShownImage(), Size(7, 5));
  EXPECT_EQ(FolderPath, Folder());
  EXPECT_EQ(settings::Read(settings::Folder), Folder());
}

TEST_F(OpenCommandTest, ADamagedFileKeepsTheViewsButRecordsItsFolder) {
  WriteBmp24(QPath("cat.bmp"), 7, 5);
  QDir().mkpath(QPath("bad"));
  WriteText(QPath("bad/broken.bmp"), "BM but not a bitmap at all");
  LoadMainWindow();
  Open(Path("cat.bmp"));

  Open(Path("bad/broken.bmp"));
  EXPECT_EQ(Shown1(), Size(7, 5));
  EXPECT_EQ(ShownImage(), Size(7, 5));
  // The folder is recorded although the bitmap could not be shown, so the bookkeeping must not
  // depend on a successful load.
  EXPECT_EQ(FolderPath, Folder() + "bad/");
  EXPECT_EQ(settings::Read(settings::Folder), Folder() + "bad/");
  EXPECT_TRUE(modal.messages.empty());
}

TEST_F(OpenCommandTest, AFileThatIsGoneKeepsTheViewsAndStartsTheNextOpenInItsFolder) {
  LoadMainWindow();
  Open("/no/such/folder/cat.bmp");
  EXPECT_EQ(Shown1(), Size(0, 0));
  EXPECT_EQ(FolderPath, "/no/such/folder/");
  Open(std::nullopt);
  EXPECT_EQ(modal.dialogs.back().initDir, "/no/such/folder/") << "a vanished folder is handed over as it is";
  EXPECT_TRUE(modal.messages.empty());
}

TEST_F(OpenCommandTest, AFileAtTheRootGivesTheRootFolder) {
  LoadMainWindow();
  Open("/cat.bmp");  // need not exist: only the folder is looked at here
  EXPECT_EQ(FolderPath, "/");
  EXPECT_EQ(settings::Read(settings::Folder), "/");
}

TEST_F(OpenCommandTest, NineteenSeparatorsGiveTheFolder) {
  const int base = Separators(dir.path().toStdString());
  ASSERT_LT(base, 18);
  // With a test folder such as /tmp/x, `base` is 2: 16 levels below it and the '/' before deep.bmp
  // make 2 + 16 + 1 = 19.
  const std::string path = DeepBitmap(18 - base, 4);
  ASSERT_EQ(Separators(path), 19);
  LoadMainWindow();
  Open(path);
  EXPECT_EQ(FolderPath, path.substr(0, path.size() - std::string("deep.bmp").size()));
  EXPECT_EQ(Shown1(), Size(4, 3));
}

TEST_F(OpenCommandTest, TwentySeparatorsStoreErrorAndStillShowThePicture) {
  const int base = Separators(dir.path().toStdString());
  // One level past the limit: with `base` 2, 17 levels give 2 + 17 + 1 = 20. If the test folder is
  // itself too deep, the next assertion stops the test instead of letting it check another count.
  const std::string path = DeepBitmap(19 - base, 6);
  ASSERT_EQ(Separators(path), 20);
  LoadMainWindow();
  Open(path);
  EXPECT_EQ(FolderPath, "ERROR");
  EXPECT_EQ(settings::Read(settings::Folder), "ERROR");
  EXPECT_EQ(Shown1(), Size(6, 3));
  EXPECT_EQ(ShownImage(), Size(6, 3));
  Open(std::nullopt);
  // The text ERROR goes to the next dialog like any other stored folder.
  EXPECT_EQ(modal.dialogs.back().initDir, "ERROR");
}

TEST_F(OpenCommandTest, PreviewSwitchOnShowsThePreviewWindow) {
  WriteBmp24(QPath("cat.bmp"), 7, 5);
  // Written before the window loads, because the menu mark is expected to follow the stored switch
  // as soon as loading is done.
  settings::Write(settings::Preview, settings::kPreviewOn);
  LoadMainWindow();
  ASSERT_TRUE(Form1.mnuPreview.Checked());
  Open(std::nullopt);
  EXPECT_FALSE(Form2.IsLoaded()) << "a cancel shows no preview";
  Open(Path("cat.bmp"));
  EXPECT_TRUE(Form2.IsLoaded());
  EXPECT_EQ(Shown1(), Size(7, 5));
}

TEST_F(OpenCommandTest, PreviewSwitchOffLeavesThePreviewWindowClosed) {
  WriteBmp24(QPath("cat.bmp"), 7, 5);
  LoadMainWindow();
  ASSERT_FALSE(Form1.mnuPreview.Checked());
  Open(Path("cat.bmp"));
  EXPECT_FALSE(Form2.IsLoaded());
}

}  // namespace
