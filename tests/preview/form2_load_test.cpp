// Form_Load and the first display: the list, the first page, the buttons.
#include <functional>
#include <utility>

#include "platform/testing/thumbnail_testing.h"
#include "preview/preview_fixture.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

struct LoadRow {
  const char* name;
  int files;
  int shown;
  bool nextEnabled;
};

class LoadTest : public PreviewTest, public ::testing::WithParamInterface<LoadRow> {};

TEST_P(LoadTest, ShowsTheFirstFilesWithTheButtonsOfTheFirstPage) {
  const LoadRow row = GetParam();
  const std::string folder = MakeBitmaps(row.files);
  WriteText(QString::fromStdString(folder) + "notes.txt", "not listed");
  OpenPreview(folder);

  EXPECT_EQ(Form2.Caption(), folder) << "the folder with its trailing separator";
  EXPECT_EQ(VisibleSlots(), Range(0, row.shown - 1));
  EXPECT_EQ(ShownFiles(), Range(1, row.shown));
  for (int i = 0; i <= 9; ++i) EXPECT_EQ(ThumbPath[i], i < row.shown ? SlotPathOf(folder, i + 1) : "") << "slot " << i;
  EXPECT_EQ(PageStart, 0);
  EXPECT_EQ(NextEnabled(), row.nextEnabled);
  EXPECT_FALSE(PreviousEnabled());
  EXPECT_EQ(Form2.Command1(0).Caption(), "次");
  EXPECT_EQ(Form2.Command1(1).Caption(), "前");
  EXPECT_FALSE(Form2.File1.Visible());
  EXPECT_EQ(Form2.MousePointer(), 0);
  for (int i = 0; i <= 9; ++i) EXPECT_TRUE(Form2.Image1(i).Stretch());
  EXPECT_TRUE(modal.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTest,
                         ::testing::Values(LoadRow{"NoBitmapNoSlotBothButtonsOff", 0, 0, false},
                                           LoadRow{"ThreeFilesFillTheFirstThreeSlots", 3, 3, false},
                                           LoadRow{"TenFilesFillThePageAndLeaveNextOff", 10, 10, false},
                                           LoadRow{"ElevenFilesTurnNextOn", 11, 10, true},
                                           LoadRow{"TwentyFiveFilesShowTheFirstTen", 25, 10, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PreviewTest, ListsBitmapsInAnyLetterCaseInNaturalOrder) {
  const std::string folder = Folder("mixed");
  const QString f = QString::fromStdString(folder);
  WriteBmp24(f + "file10.bmp", 3, 1);
  WriteBmp24(f + "File2.BMP", 2, 1);
  WriteBmp24(f + "file1.bmp", 1, 1);
  WriteBmp24(f + ".hidden.bmp", 9, 1);
  OpenPreview(folder);
  EXPECT_EQ(ShownFiles(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ThumbPath[1], folder + "/File2.BMP");
}

// Watches the window appear: runs `check` when the Show event arrives,
// before anything is painted.
struct AtFirstShow : QObject {
  std::function<void()> check;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show && check) std::exchange(check, nullptr)();
    return false;
  }
};

TEST_F(PreviewTest, ReloadForAFolderWithFewerFilesShowsNothingOfTheEarlierPage) {
  const std::string many = MakeBitmaps(25, "many");
  OpenPreview(many);
  Form2.Command1_Click(0);
  ASSERT_EQ(PageStart, 10);
  forms::Unload(Form2);
  QApplication::processEvents();
  ASSERT_EQ(ThumbPath[9], SlotPathOf(many, 20)) << "the page outlives the window";

  // The second folder's pictures are 5 pixels high, the first folder's 2:
  // no slot can pass off a picture of the earlier page as its own.
  const std::string few = Folder("few");
  for (int k = 1; k <= 3; ++k) WriteBmp24(QString::fromStdString(few) + QString("img%1.bmp").arg(k), k, 5);
  FolderPath = few;
  forms::Load(Form2);  // Form_Load, as Show runs it; the filter can be put on before display
  AtFirstShow filter;
  bool checked = false;
  filter.check = [&] {
    checked = true;
    for (int i = 0; i <= 9; ++i) {
      if (!Form2.Image1(i).Visible()) continue;
      EXPECT_LT(i, 3) << "slot " << i << " of the earlier page is shown";
      EXPECT_EQ(Form2.Image1(i).GetPicture().PixelHeight(), 5) << "slot " << i;
    }
  };
  forms::testing::NativeWindow(Form2)->installEventFilter(&filter);
  Form2.Show();
  EXPECT_TRUE(checked);
  EXPECT_EQ(VisibleSlots(), Range(0, 2));
  EXPECT_EQ(ShownFiles(), Range(1, 3));
  for (int i = 3; i <= 9; ++i) EXPECT_EQ(ThumbPath[i], "") << "slot " << i;
  EXPECT_FALSE(NextEnabled());
}

// The slots of the first page are given their pictures between the window's
// switch to the hourglass and its switch back, and the pointer is normal
// once it is shown.
TEST_F(PreviewTest, TheFirstPageIsFilledUnderTheHourglass) {
  struct PointerChanges : QObject {
    struct Seen {
      int pointer;
      int pictures;
    };
    std::vector<Seen> seen;
    bool eventFilter(QObject* object, QEvent* e) override {
      if (e->type() == QEvent::CursorChange && object == forms::testing::NativeWindow(Form2)) {
        int pictures = 0;
        // Counted without waiting for them: a slot counts once its pixels are there.
        for (int i = 0; i <= 9; ++i) {
          const forms::Picture& picture = Form2.Image1(i).GetPicture();
          pictures += !forms::testing::PixelsStillComing(picture) && !picture.IsEmpty() ? 1 : 0;
        }
        seen.push_back({Form2.MousePointer().value(), pictures});
      }
      return false;
    }
  } watcher;
  const std::string folder = MakeBitmaps(4);
  qApp->installEventFilter(&watcher);  // the window is made by the load itself
  OpenPreview(folder);
  qApp->removeEventFilter(&watcher);

  bool filledUnderHourglass = false;
  for (std::size_t k = 0; k + 1 < watcher.seen.size(); ++k) {
    const auto& on = watcher.seen[k];
    const auto& off = watcher.seen[k + 1];
    filledUnderHourglass |=
        on.pointer == forms::vbHourglass && on.pictures == 0 && off.pointer == 0 && off.pictures == 4;
  }
  EXPECT_TRUE(filledUnderHourglass);
  EXPECT_EQ(Form2.MousePointer(), 0);
  EXPECT_EQ(forms::testing::NativeWindow(Form2)->cursor().shape(), Qt::ArrowCursor);
}

// Each thumbnail names its file, in a tooltip and for a screen reader, so
// the slots can be told apart; an empty slot names nothing.
TEST_F(PreviewTest, EachThumbnailNamesItsFile) {
  OpenPreview(MakeBitmaps(3));
  for (int i = 0; i <= 9; ++i) {
    QWidget* slot = forms::testing::NativeWidget(Form2.Image1(i));
    const QString name = i < 3 ? QString("img%1.bmp").arg(i + 1) : QString();
    EXPECT_EQ(slot->toolTip(), name) << i;
    EXPECT_EQ(slot->accessibleName(), name) << i;
  }
}

TEST_F(PreviewTest, ReopeningAfterPagingStartsOnTheFirstPage) {
  const std::string folder = MakeBitmaps(25);
  OpenPreview(folder);
  Form2.Command1_Click(0);
  Form2.Command1_Click(0);
  ASSERT_EQ(PageStart, 20);
  forms::Unload(Form2);
  QApplication::processEvents();

  OpenPreview(folder);
  EXPECT_EQ(PageStart, 0);
  EXPECT_EQ(ShownFiles(), Range(1, 10));
  EXPECT_FALSE(PreviousEnabled());
  Form2.Command1_Click(0);
  EXPECT_EQ(ShownFiles(), Range(11, 20));
}

TEST_F(PreviewTest, AnOpenPreviewStaysOnItsFolderWhenAnotherIsOpened) {
  const std::string first = MakeBitmaps(12, "first");
  const std::string second = MakeBitmaps(3, "second");
  OpenPreview(first);
  OpenPreview(second);  // only brings it to the front
  EXPECT_EQ(Form2.Caption(), first);
  EXPECT_EQ(ThumbPath[0], SlotPathOf(first, 1));
  EXPECT_EQ(ShownFiles(), Range(1, 10));
  EXPECT_TRUE(NextEnabled());
}

}  // namespace
