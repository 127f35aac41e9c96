// `pixmora FILE`: the file named on the command line goes the way of a drop.
#include "loading/command_line.h"

#include "loading/form1_fixture.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

class CommandLineTest : public Form1Test {};

TEST_F(CommandLineTest, ABitmapIsShownInBothViewsWithoutTouchingTheFolder) {
  WriteBmp24(QPath("Cat.BMP"), 6, 2);
  settings::Write(settings::Target, settings::kTargetPicture);
  LoadMainWindow();
  ShowCommandLineFile(Path("Cat.BMP"));
  EXPECT_EQ(Shown1(), Size(6, 2));
  EXPECT_EQ(ShownImage(), Size(6, 2));
  // SetUp cleared this and deleted the settings file, so both values stay empty only if showing
  // the file wrote neither.
  EXPECT_EQ(FolderPath, "");
  EXPECT_EQ(settings::Read(settings::Folder), "");
  EXPECT_TRUE(modal.messages.empty());
}

TEST_F(CommandLineTest, AnythingElseGetsTheNotABitmapMessageOnce) {
  // A valid bitmap under a .jpg name, so only the name can get it refused; broken.bmp is the
  // reverse, a good name over two bytes.
  WriteBmp24(QPath("photo.jpg"), 6, 2);
  WriteText(QPath("broken.bmp"), "BM");
  LoadMainWindow();
  for (const char* name : {"photo.jpg", "broken.bmp", "missing.bmp"}) {
    modal.messages.clear();
    ShowCommandLineFile(Path(name));
    // Asserted because the next line indexes the first message; clearing on each pass makes the
    // count per file.
    ASSERT_EQ(modal.messages.size(), 1u) << name;
    EXPECT_EQ(modal.messages[0].prompt, "BMPファイルではありません");
    EXPECT_EQ(Shown1(), Size(0, 0)) << name;
  }
}

}  // namespace
