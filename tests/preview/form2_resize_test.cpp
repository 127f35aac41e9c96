// The layout pass as the window runs it: on first display, on every resize,
// minimise and restore; its order of hiding and showing; and the client
// areas outside the 16-bit range or too small for the grid.
#include <QEvent>
#include <QWidget>

#include "preview/preview_fixture.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

// Records every slot's Show and Hide with what the window showed at that
// moment: the visible slots and the mouse pointer.
std::vector<int> VisibleNow() {
  std::vector<int> visible;
  for (int i = 0; i <= 9; ++i)
    if (Form2.Image1(i).Visible()) visible.push_back(i);
  return visible;
}

class SlotWatcher : public QObject {
 public:
  struct Seen {
    int slot;
    bool shown;
    std::vector<int> visible;
    int pointer;
  };
  std::vector<Seen> seen;

  void WatchSlots() {
    for (int i = 0; i <= 9; ++i) forms::testing::NativeWidget(Form2.Image1(i))->installEventFilter(this);
  }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
    if (event->spontaneous()) return false;  // the window system hiding a minimised window's contents
    for (int i = 0; i <= 9; ++i)
      if (forms::testing::NativeWidget(Form2.Image1(i)) == object)
        seen.push_back({i, event->type() == QEvent::Show, VisibleNow(), Form2.MousePointer().value()});
    return false;
  }
};

class ResizeTest : public PreviewTest {
 protected:
  // Every pass hides all slots before it shows one, shows exactly the filled
  // ones in slot order, and does so under the hourglass.
  void ExpectOnePass(const SlotWatcher& watcher, int filled, const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<int> shownInOrder;
    bool showing = false;
    for (const SlotWatcher::Seen& s : watcher.seen) {
      EXPECT_EQ(s.pointer, forms::vbHourglass) << "slot " << s.slot;
      if (s.shown) {
        showing = true;
        shownInOrder.push_back(s.slot);
        EXPECT_EQ(s.visible, Range(0, s.slot)) << "slots after " << s.slot << " must still be hidden";
      } else {
        EXPECT_FALSE(showing) << "slot " << s.slot << " hidden after the showing began";
        for (int v : s.visible) EXPECT_GT(v, s.slot) << "hidden out of order";
      }
    }
    EXPECT_EQ(shownInOrder, Range(0, filled - 1));
    EXPECT_EQ(VisibleSlots(), Range(0, filled - 1));
    EXPECT_EQ(Form2.MousePointer(), 0);
  }
};

TEST_F(ResizeTest, EveryPassHidesAllThenShowsTheFilledSlots) {
  const std::string folder = MakeBitmaps(3);
  FolderPath = folder;
  forms::Load(Form2);
  SlotWatcher watcher;
  watcher.WatchSlots();
  Form2.Show();
  ExpectOnePass(watcher, 3, "first display");
  EXPECT_FLOAT_EQ(Form2.Image1(0).Width(), 1203) << "laid out for the design size";

  auto pass = [&](const std::string& what, auto&& change) {
    watcher.seen.clear();
    change();
    ASSERT_FALSE(watcher.seen.empty()) << what << ": no pass ran";
    ExpectOnePass(watcher, 3, what);
  };
  QWidget* window = forms::testing::NativeWindow(Form2);
  pass("resize", [&] { ResizeClient(500, 300); });
  EXPECT_FLOAT_EQ(Form2.Image1(0).Width(), 1476);   // (7500 - 120) / 5
  EXPECT_FLOAT_EQ(Form2.Image1(0).Height(), 2082);  // (4500 - 255 - 80) / 2 = 2082.5, to the even neighbour
  pass("minimise", [&] { window->showMinimized(); });
  EXPECT_FLOAT_EQ(Form2.Image1(0).Width(), 0) << "a minimised window has no client area";
  pass("restore", [&] { window->showNormal(); });
  EXPECT_FLOAT_EQ(Form2.Image1(0).Width(), 1476);
}

TEST_F(ResizeTest, AMaximisedWindowOnALargeScreenIsLaidOutBeyondThe16BitRange) {
  OpenPreview(MakeBitmaps(10));
  ResizeClient(3840, 2160);  // 57600 x 32400 twips
  EXPECT_TRUE(modal.messages.empty()) << "no overflow error";
  EXPECT_FLOAT_EQ(Form2.Image1(0).Width(), 11496);
  EXPECT_FLOAT_EQ(Form2.Image1(0).Height(), 16032);  // 16032.5 to the even neighbour
  EXPECT_FLOAT_EQ(Form2.Command1(0).Top(), 32124);
  EXPECT_FLOAT_EQ(Form2.Command1(0).Left(), 34568);
  EXPECT_FLOAT_EQ(Form2.Command1(1).Left(), 46084);
  const float lefts[] = {20, 11536, 23052, 34568, 46084};
  for (int i = 0; i <= 9; ++i) {
    EXPECT_FLOAT_EQ(Form2.Image1(i).Left(), lefts[i % 5]) << "slot " << i;
    EXPECT_FLOAT_EQ(Form2.Image1(i).Top(), i <= 4 ? 20 : 16072) << "slot " << i;
  }
  EXPECT_EQ(VisibleSlots(), Range(0, 9));
}

TEST_F(ResizeTest, ATinyClientAreaGivesTheSlotsNoSizeButKeepsThePlaces) {
  OpenPreview(MakeBitmaps(4));
  ResizeClient(1, 1);  // 15 x 15 twips: w = -21, h = -160
  EXPECT_TRUE(modal.messages.empty());
  const float lefts[] = {20, 19, 18, 17, 16};  // w * i + 20 * (i + 1) with w = -21
  for (int i = 0; i <= 9; ++i) {
    EXPECT_FLOAT_EQ(Form2.Image1(i).Width(), 0) << "slot " << i;
    EXPECT_FLOAT_EQ(Form2.Image1(i).Height(), 0) << "slot " << i;
    EXPECT_FLOAT_EQ(Form2.Image1(i).Left(), lefts[i % 5]) << "slot " << i;
  }
  EXPECT_FLOAT_EQ(Form2.Command1(0).Top(), -260);  // 2 * h + 60
  EXPECT_EQ(VisibleSlots(), Range(0, 3));
}

}  // namespace
