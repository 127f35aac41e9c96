// Image1_Click: a thumbnail clicked with the mouse shows its file in the
// main window, in whichever display mode it is in.
#include "preview/preview_fixture.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

class ThumbnailClickTest : public PreviewTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    forms::Load(Form1);
    Form1.Show();
    if (GetParam())
      Form1.mnuImage_Click();
    else
      Form1.mnuPicture_Click();
    if (!Form1.mnuPreview.Checked()) Form1.mnuPreview_Click();
  }
  // File, Open with `path` chosen in the dialog.
  void Open(const std::string& path) {
    modal.openAnswers.push_back(path);
    Form1.mnuOpen_Click();
  }
  // Both views hold the picture; the display mode decides which is seen.
  void ExpectMainWindowShows(int width, int height) {
    const bool stretched = GetParam();
    EXPECT_EQ(SizeOf(Form1.Picture1.GetPicture()), Size(width, height));
    EXPECT_EQ(SizeOf(Form1.Image1.GetPicture()), Size(width, height));
    EXPECT_EQ(Form1.Image1.Visible(), stretched);
    EXPECT_EQ(Form1.Picture1.Visible(), !stretched);
    EXPECT_EQ(Form1.mnuImage.Checked(), stretched);
  }
};

TEST_P(ThumbnailClickTest, ShowsTheFileInTheMainWindowAndKeepsThePreviewOnItsPage) {
  const std::string folder = MakeBitmaps(15);
  // Wider than any thumbnail is kept: the main window gets the whole file.
  WriteBmp24(QString::fromStdString(folder) + "img14.bmp", 2000, 3);
  Open(folder + "img1.bmp");
  ASSERT_TRUE(Form2.IsLoaded());
  ClickButton(0);
  ASSERT_EQ(ThumbPath[3], SlotPathOf(folder, 14));

  ClickSlot(3);
  ExpectMainWindowShows(2000, 3);
  EXPECT_TRUE(Form2.IsLoaded());
  EXPECT_EQ(PageStart, 10);
  EXPECT_EQ(ShownFiles().size(), 5u);
  EXPECT_EQ(FolderPath, folder);
  EXPECT_TRUE(modal.messages.empty());
}

// A file opened from another folder leaves the preview on its own folder:
// its thumbnails still show their own files, and paging goes on through
// the folder the list was made from.
TEST_P(ThumbnailClickTest, AfterAnotherFolderWasOpenedShowsTheFileOfTheListedFolder) {
  const std::string first = MakeBitmaps(15, "first");
  const std::string second = Folder("second");
  for (int k = 1; k <= 15; ++k) WriteBmp24(QString::fromStdString(second) + QString("img%1.bmp").arg(k), k, 9);
  Open(first + "img1.bmp");
  Open(second + "img2.bmp");
  ASSERT_EQ(FolderPath, second);
  ExpectMainWindowShows(2, 9);

  ClickSlot(4);
  ExpectMainWindowShows(5, 2);
  ClickButton(0);
  EXPECT_EQ(ThumbPath[0], SlotPathOf(first, 11));
  EXPECT_EQ(Form2.Image1(0).GetPicture().PixelHeight(), 2);
  ClickSlot(0);
  ExpectMainWindowShows(11, 2);
  EXPECT_EQ(Form2.Caption(), first);
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, ThumbnailClickTest, ::testing::Values(true, false),
                         [](const auto& row) { return std::string(row.param ? "ImageMode" : "PictureMode"); });

}  // namespace
