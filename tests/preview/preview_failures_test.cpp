// What the preview does with folders and files it cannot read: it still
// opens, it never shows another folder's files, a slot it cannot fill shows
// a placeholder, and a click on that slot says why.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/pictures/native/picture_data.h"
#include "preview/preview_fixture.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

constexpr const char* kNotBitmap = "BMPファイルではありません";

// The plain grey field that stands in for a picture that cannot be read.
bool IsPlaceholder(const forms::Picture& picture) {
  if (picture.IsEmpty()) return false;
  const QImage& image = picture.data()->image;
  return image.pixelColor(0, 0) == QColor(0xc8, 0xc8, 0xc8) &&
         image.pixelColor(image.width() - 1, image.height() - 1) == QColor(0xc8, 0xc8, 0xc8);
}

// Runs the working folder elsewhere for the length of a test.
class WorkingFolder {
 public:
  explicit WorkingFolder(const QString& path) : old_(QDir::currentPath()) { QDir::setCurrent(path); }
  ~WorkingFolder() { QDir::setCurrent(old_); }

 private:
  QString old_;
};

struct UnlistableRow {
  const char* name;
  // Makes the folder's case below the test folder and gives the FolderPath
  // the open command would have recorded.
  std::function<std::string(PreviewTest&, const std::string& testFolder)> make;
};

class UnlistableFolderTest : public PreviewTest, public ::testing::WithParamInterface<UnlistableRow> {
 public:
  using PreviewTest::MakeBitmaps;

 protected:
  void TearDown() override {
    QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    PreviewTest::TearDown();
  }
};

// The window opens captioned with FolderPath, with no slot and both buttons
// off, and no message.
TEST_P(UnlistableFolderTest, OpensEmptyWithoutAMessage) {
  const std::string testFolder = Folder();
  // Bitmaps in the working folder and in a folder named ERROR inside it:
  // a relative FolderPath must find neither.
  MakeBitmaps(12, "ERROR");
  MakeBitmaps(12, "work");
  WorkingFolder working(QString::fromStdString(testFolder) + "work");
  const std::string folderPath = GetParam().make(*this, testFolder);
  {
    UnprivilegedFileAccess ordinaryUser(dir);
    OpenPreview(folderPath);
  }
  ASSERT_TRUE(Form2.IsLoaded());
  EXPECT_TRUE(forms::testing::NativeWindow(Form2)->isVisible());
  EXPECT_EQ(Form2.Caption(), folderPath);
  EXPECT_EQ(Form2.File1.ListCountLong(), 0);
  EXPECT_TRUE(VisibleSlots().empty());
  EXPECT_EQ(FilledEntries(), 0);
  EXPECT_FALSE(NextEnabled());
  EXPECT_FALSE(PreviousEnabled());
  EXPECT_EQ(Form2.MousePointer(), 0);
  EXPECT_TRUE(modal.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnlistableFolderTest,
    ::testing::Values(UnlistableRow{"Vanished",
                                    [](PreviewTest&, const std::string& folder) {
                                      std::string gone = folder + "gone/";
                                      QDir().mkpath(QString::fromStdString(gone));
                                      QDir().rmdir(QString::fromStdString(gone));
                                      return gone;
                                    }},
                      // What the open command records for a path too deep to cut.
                      UnlistableRow{"ErrorIsNeverTheWorkingFoldersErrorFolder",
                                    [](PreviewTest&, const std::string&) { return std::string("ERROR"); }},
                      UnlistableRow{"RelativeToNothing",
                                    [](PreviewTest&, const std::string&) { return std::string("./"); }},
                      UnlistableRow{"NoPermission",
                                    [](PreviewTest& test, const std::string&) {
                                      std::string locked =
                                          static_cast<UnlistableFolderTest&>(test).MakeBitmaps(3, "locked");
                                      MakeUnreadable(locked);
                                      return locked;
                                    }},
                      UnlistableRow{"AFileNotAFolder",
                                    [](PreviewTest&, const std::string& folder) {
                                      WriteBmp24(QString::fromStdString(folder) + "single.bmp", 1, 1);
                                      return folder + "single.bmp/";
                                    }}),
    [](const auto& row) { return std::string(row.param.name); });

// A folder whose files cannot all be read: a damaged bitmap, text named
// .bmp, a file without read permission and an empty file. Each keeps its
// slot and its path and shows the placeholder; the files around them still
// show their pictures. The slots are painted before anything asks for their
// pictures: the paint waits for what is still being read.
TEST_F(PreviewTest, SlotsThatCannotBeReadShowThePlaceholderAndTheRestIsFilled) {
  const std::string folder = MakeBitmaps(6);
  const QString f = QString::fromStdString(folder);
  WriteText(f + "img2.bmp", "BM but nothing after the signature that makes a picture");
  WriteText(f + "img3.bmp", "plain text");
  MakeUnreadable(folder + "img4.bmp");
  WriteText(f + "img5.bmp", "");
  std::vector<QColor> painted;
  {
    UnprivilegedFileAccess ordinaryUser(dir);
    OpenPreview(folder);
    for (int i = 0; i <= 5; ++i) {
      QWidget* slot = forms::testing::NativeWidget(Form2.Image1(i));
      painted.push_back(slot->grab().toImage().pixelColor(slot->width() / 2, slot->height() / 2));
    }
  }
  EXPECT_EQ(VisibleSlots(), Range(0, 5));
  for (int i = 0; i <= 5; ++i) {
    const forms::Picture& picture = Form2.Image1(i).GetPicture();
    EXPECT_EQ(ThumbPath[i], SlotPathOf(folder, i + 1)) << "slot " << i;
    EXPECT_EQ(IsPlaceholder(picture), i >= 1 && i <= 4) << "slot " << i;
    EXPECT_EQ(painted[i], picture.data()->image.pixelColor(0, 0)) << "slot " << i;
  }
  EXPECT_EQ(Form2.Image1(0).GetPicture().PixelWidth(), 1);
  EXPECT_EQ(Form2.Image1(5).GetPicture().PixelWidth(), 6);
  EXPECT_TRUE(modal.messages.empty()) << "filling a page shows no message";
}

// Files removed after the listing: the next page keeps their slots with the
// placeholder, and a click on such a slot, or on a thumbnail whose file went
// after its page was filled, says that it is no bitmap and leaves the main
// window as it was.
TEST_F(PreviewTest, FilesRemovedAfterTheListingShowThePlaceholderAndAClickSaysWhy) {
  forms::Load(Form1);
  Form1.Show();
  const std::string folder = MakeBitmaps(15);
  OpenPreview(folder);
  ClickSlot(0);
  ASSERT_EQ(SizeOf(Form1.Picture1.GetPicture()), Size(1, 2));
  const auto before = std::pair(Form1.Picture1.GetPicture().data(), Form1.Image1.GetPicture().data());

  QFile::remove(QString::fromStdString(folder) + "img12.bmp");
  ClickButton(0);
  EXPECT_EQ(VisibleSlots(), Range(0, 4));
  EXPECT_EQ(ThumbPath[1], SlotPathOf(folder, 12));
  EXPECT_TRUE(IsPlaceholder(Form2.Image1(1).GetPicture()));
  EXPECT_EQ(ShownFiles(), (std::vector<int>{11, 8, 13, 14, 15}));  // the placeholder is 8 wide
  EXPECT_TRUE(modal.messages.empty());

  ClickSlot(1);
  QFile::remove(QString::fromStdString(folder) + "img13.bmp");
  ClickSlot(2);
  ASSERT_EQ(modal.messages.size(), 2u);
  for (const forms::MsgBoxRequest& m : modal.messages) {
    EXPECT_EQ(m.prompt, kNotBitmap);
    EXPECT_EQ(m.title, "Pixmora");
    EXPECT_EQ(m.buttons, forms::vbCritical + forms::vbOKOnly);
  }
  EXPECT_EQ(Form1.Picture1.GetPicture().data(), before.first);
  EXPECT_EQ(Form1.Image1.GetPicture().data(), before.second);
  EXPECT_EQ(PageStart, 10);
  EXPECT_TRUE(Form2.IsLoaded());
}

// The placeholder of a file that cannot be read is no picture of it: once
// the file is readable again, the next page change shows it.
TEST_F(PreviewTest, AFileThatBecomesReadableShowsAtTheNextPageChange) {
  const std::string folder = MakeBitmaps(12);
  WriteText(QString::fromStdString(folder) + "img2.bmp", "not yet");
  OpenPreview(folder);
  ASSERT_TRUE(IsPlaceholder(Form2.Image1(1).GetPicture()));
  WriteBmp24(QString::fromStdString(folder) + "img2.bmp", 2, 2);
  ClickButton(0);
  ClickButton(1);
  EXPECT_EQ(Form2.Image1(1).GetPicture().PixelWidth(), 2);
}

}  // namespace
