// Command1_Click: paging through a folder with the next-page and
// previous-page buttons, pressed with the mouse or by Page Down and Page Up.
#include <QApplication>
#include <QEvent>
#include <QTest>

#include "preview/preview_fixture.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

// After the load or a press: the page's first list index and the files of
// the page (1-based, none when first > last).
struct Page {
  int press;  // the button pressed: 0 next, 1 previous; -1 for the load
  int pageStart;
  int first, last;
  bool next, previous;
};

struct Walk {
  const char* name;
  int files;
  std::vector<Page> pages;
};

class WalkTest : public PreviewTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(WalkTest, PagesTenFilesAtATimeWithTheButtonStates) {
  const Walk walk = GetParam();
  const std::string folder = MakeBitmaps(walk.files);
  for (std::size_t step = 0; step < walk.pages.size(); ++step) {
    const Page& page = walk.pages[step];
    SCOPED_TRACE("step " + std::to_string(step));
    if (page.press < 0)
      OpenPreview(folder);
    else
      ClickButton(page.press);
    const int shown = std::max(page.last - page.first + 1, 0);
    EXPECT_EQ(PageStart, page.pageStart);
    EXPECT_EQ(VisibleSlots(), Range(0, shown - 1));
    EXPECT_EQ(ShownFiles(), Range(page.first, page.last));
    for (int i = 0; i <= 9; ++i)
      EXPECT_EQ(ThumbPath[i], i < shown ? SlotPathOf(folder, page.first + i) : "") << "slot " << i;
    EXPECT_EQ(NextEnabled(), page.next);
    EXPECT_EQ(PreviousEnabled(), page.previous);
    EXPECT_EQ(Form2.MousePointer(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, WalkTest,
    ::testing::Values(Walk{"TwentyFiveFilesForthAndBack",
                           25,
                           {{-1, 0, 1, 10, true, false},
                            {0, 10, 11, 20, true, true},
                            {0, 20, 21, 25, false, true},
                            {1, 10, 11, 20, true, true},
                            {1, 0, 1, 10, true, false}}},
                      // A multiple of ten: next stays on over the last full page and leads to an empty one.
                      Walk{"TwentyFilesReachAnEmptyPage",
                           20,
                           {{-1, 0, 1, 10, true, false},
                            {0, 10, 11, 20, true, true},
                            {0, 20, 1, 0, false, true},
                            {1, 10, 11, 20, true, true}}},
                      // Both buttons off: the presses go nowhere.
                      Walk{"TenFilesNeitherButtonWorks",
                           10,
                           {{-1, 0, 1, 10, false, false}, {0, 0, 1, 10, false, false}, {1, 0, 1, 10, false, false}}}),
    [](const auto& row) { return std::string(row.param.name); });

// Every slot a page change shows or hides, it does under the hourglass, and
// the pointer is back to normal after it.
TEST_F(PreviewTest, APageChangeRunsUnderTheHourglass) {
  struct PointerAtShowAndHide : QObject {
    std::vector<int> pointers;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Show || e->type() == QEvent::Hide) pointers.push_back(Form2.MousePointer().value());
      return false;
    }
  } watcher;
  OpenPreview(MakeBitmaps(15));
  for (int i = 0; i <= 9; ++i) forms::testing::NativeWidget(Form2.Image1(i))->installEventFilter(&watcher);
  ClickButton(0);
  ClickButton(1);
  EXPECT_EQ(watcher.pointers.size(), 10u) << "five hidden going forward, five shown coming back";
  for (int p : watcher.pointers) EXPECT_EQ(p, forms::vbHourglass);
  EXPECT_EQ(Form2.MousePointer(), 0);
}

// Page Down and Page Up press 次 and 前 while that button is enabled,
// wherever the focus is, and do nothing while it is not.
TEST_F(PreviewTest, PageDownAndPageUpPressTheEnabledButton) {
  OpenPreview(MakeBitmaps(15));
  QWidget* window = forms::testing::NativeWindow(Form2);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto press = [&](Qt::Key key, QWidget* focus) {
    focus->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, key);
  };
  press(Qt::Key_PageUp, window);  // 前 is disabled on the first page
  EXPECT_EQ(PageStart, 0);
  press(Qt::Key_PageDown, forms::testing::NativeWidget(Form2.Command1(0)));
  EXPECT_EQ(PageStart, 10);
  EXPECT_EQ(VisibleSlots().size(), 5u);
  press(Qt::Key_PageDown, window);  // 次 is disabled on the last page
  EXPECT_EQ(PageStart, 10);
  press(Qt::Key_PageUp, forms::testing::NativeWidget(Form2.Command1(1)));
  EXPECT_EQ(PageStart, 0);
  EXPECT_EQ(VisibleSlots().size(), 10u);
}

// A page change reads every file again: a file changed on disk since the
// page was last shown shows its new picture.
TEST_F(PreviewTest, APageChangeShowsWhatTheFilesHoldNow) {
  const std::string folder = MakeBitmaps(12);
  OpenPreview(folder);
  WriteBmp24(QString::fromStdString(folder) + "img3.bmp", 3, 7);
  ClickButton(0);
  ClickButton(1);
  EXPECT_EQ(Form2.Image1(2).GetPicture().PixelHeight(), 7);
}

// More bitmaps than a 16-bit index reaches: the pages go on past list index
// 32767 to the last file, and back. The files are empty, so every slot
// shows the placeholder; the paths say which file each slot holds.
TEST_F(PreviewTest, AFolderOfMoreThan32767BitmapsPagesToItsEnd) {
  constexpr int kFiles = 33'005;
  const std::string folder = Folder("many");
  for (int k = 1; k <= kFiles; ++k) {
    QFile file(QString::fromStdString(folder) + QString("img%1.bmp").arg(k));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  OpenPreview(folder);
  ASSERT_EQ(Form2.File1.ListCountLong(), kFiles);
  while (NextEnabled()) {
    const forms::Long before = PageStart;
    Form2.Command1_Click(0);
    ASSERT_EQ(PageStart, before + 10);
    ASSERT_EQ(ThumbPath[0], SlotPathOf(folder, PageStart + 1));
    if (PageStart == 32'760) {
      EXPECT_EQ(VisibleSlots(), Range(0, 9)) << "the page across index 32767";
      EXPECT_EQ(ThumbPath[9], SlotPathOf(folder, 32'770));
    }
  }
  EXPECT_EQ(PageStart, 33'000);
  EXPECT_EQ(VisibleSlots(), Range(0, 4));
  EXPECT_EQ(ThumbPath[4], SlotPathOf(folder, kFiles));
  EXPECT_EQ(ThumbPath[5], "");
  EXPECT_TRUE(PreviousEnabled());
  ClickButton(1);
  EXPECT_EQ(PageStart, 32'990);
  EXPECT_EQ(ThumbPath[9], SlotPathOf(folder, 33'000));
  EXPECT_TRUE(NextEnabled());
  EXPECT_TRUE(modal.messages.empty());
}

}  // namespace
