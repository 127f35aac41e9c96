// The preview by keyboard, offscreen: the focus starts on 次 (on no control
// while it is off), Tab goes on from the buttons to the filled slots in page
// order and back, the arrow keys move between the slots, Enter and Space
// open the focused one, and a screen reader can press a slot as a button.
#include <QAccessible>
#include <QAccessibleActionInterface>

#include "preview/preview_fixture.h"

namespace pixmora_test {
namespace {

using pixmora::Form2;

QWidget* Slot(int i) { return forms::testing::NativeWidget(Form2.Image1(i)); }
QWidget* Button(int i) { return forms::testing::NativeWidget(Form2.Command1(i)); }

// The controls Tab stops at, from the focused one on, once round.
std::vector<QWidget*> TabStops() {
  std::vector<QWidget*> stops;
  QWidget* first = QApplication::focusWidget();
  if (!first) return stops;
  QWidget* w = first;
  do {
    stops.push_back(w);
    QTest::keyClick(w, Qt::Key_Tab);
    w = QApplication::focusWidget();
  } while (w && w != first && stops.size() < 20);
  return stops;
}

class PreviewKeyboardTest : public PreviewTest {
 protected:
  void ShowPreview(int files) {
    OpenPreview(MakeBitmaps(files));
    QWidget* window = forms::testing::NativeWindow(Form2);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
};

TEST_F(PreviewKeyboardTest, TabGoesFromTheButtonsToTheFilledSlotsInPageOrder) {
  ShowPreview(12);
  EXPECT_EQ(QApplication::focusWidget(), Button(0)) << "the window opens with the focus on 次";
  std::vector<QWidget*> expected{Button(0)};  // 前 is off on the first page
  for (int i = 0; i <= 9; ++i) expected.push_back(Slot(i));
  EXPECT_EQ(TabStops(), expected);
  // The second page: two filled slots, the empty ones skipped, 次 off.
  QTest::keyClick(Button(0), Qt::Key_Space);
  ASSERT_EQ(ShownFiles(), (std::vector<int>{11, 12}));
  EXPECT_EQ(TabStops(), (std::vector<QWidget*>{Button(1), Slot(0), Slot(1)}));
  QTest::keyClick(Button(1), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), Slot(0));
  QTest::keyClick(Slot(0), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Button(1)) << "Shift+Tab goes back";
}

// With ten files or fewer both buttons are off: no control takes the focus
// at open, so a key pressed at once opens nothing, and Tab still reaches
// the slots.
class FewFilesTest : public PreviewKeyboardTest, public ::testing::WithParamInterface<int> {};

TEST_P(FewFilesTest, NoSlotHasTheFocusAtOpenAndSpaceOrEnterOpensNothing) {
  forms::Load(pixmora::Form1);
  ShowPreview(GetParam());
  QWidget* focused = QApplication::focusWidget();
  for (int i = 0; i <= 9; ++i) EXPECT_NE(focused, Slot(i)) << "slot " << i;
  QWidget* window = forms::testing::NativeWindow(Form2);
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(focused ? focused : window, key);
  EXPECT_TRUE(pixmora::Form1.Picture1.GetPicture().IsEmpty());
  EXPECT_TRUE(pixmora::Form1.Image1.GetPicture().IsEmpty());
  EXPECT_TRUE(modal.messages.empty());
  if (GetParam() == 0) return;
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Slot(0)) << "Tab moves to the first slot";
}

INSTANTIATE_TEST_SUITE_P(Files, FewFilesTest, ::testing::Values(0, 3, 10));

struct ArrowRow {
  const char* name;
  int from;
  Qt::Key key;
  int to;
};

class ArrowKeysTest : public PreviewKeyboardTest, public ::testing::WithParamInterface<ArrowRow> {};

TEST_P(ArrowKeysTest, MoveBetweenTheFilledSlots) {
  ShowPreview(7);  // slots 0-4 above, 5-6 below
  Slot(GetParam().from)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Slot(GetParam().from), GetParam().key);
  EXPECT_EQ(QApplication::focusWidget(), Slot(GetParam().to));
}

INSTANTIATE_TEST_SUITE_P(Slots, ArrowKeysTest,
                         ::testing::Values(ArrowRow{"RightToTheNext", 1, Qt::Key_Right, 2},
                                           ArrowRow{"RightFromTheRowsEndToTheNextRow", 4, Qt::Key_Right, 5},
                                           ArrowRow{"LeftToThePrevious", 5, Qt::Key_Left, 4},
                                           ArrowRow{"LeftStaysOnTheFirst", 0, Qt::Key_Left, 0},
                                           ArrowRow{"RightStaysOnTheLast", 6, Qt::Key_Right, 6},
                                           ArrowRow{"DownToTheSlotBelow", 1, Qt::Key_Down, 6},
                                           ArrowRow{"DownToTheNearestFilledSlotBelow", 4, Qt::Key_Down, 6},
                                           ArrowRow{"UpToTheSlotAbove", 5, Qt::Key_Up, 0},
                                           ArrowRow{"UpStaysOnTheTopRow", 2, Qt::Key_Up, 2}),
                         [](const ::testing::TestParamInfo<ArrowRow>& row) { return std::string(row.param.name); });

class OpenKeyTest : public PreviewKeyboardTest, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(OpenKeyTest, OpensTheFocusedSlotInTheMainWindow) {
  forms::Load(pixmora::Form1);
  ShowPreview(3);
  Slot(2)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Slot(2), GetParam());
  EXPECT_EQ(pixmora::Form1.Image1.GetPicture().PixelWidth(), 3);
  EXPECT_EQ(pixmora::Form1.Picture1.GetPicture().PixelWidth(), 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, OpenKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space));

TEST_F(PreviewKeyboardTest, AScreenReaderHearsAFilledSlotAsAButtonItCanPress) {
  forms::Load(pixmora::Form1);
  ShowPreview(3);
  QAccessibleInterface* slot = QAccessible::queryAccessibleInterface(Slot(1));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->role(), QAccessible::Button);
  EXPECT_EQ(slot->text(QAccessible::Name), "img2.bmp");
  ASSERT_NE(slot->actionInterface(), nullptr);
  EXPECT_TRUE(slot->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  slot->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(pixmora::Form1.Image1.GetPicture().PixelWidth(), 2);
  // An empty slot takes no focus and is no button.
  EXPECT_EQ(Slot(5)->focusPolicy(), Qt::NoFocus);
  EXPECT_NE(QAccessible::queryAccessibleInterface(Slot(5))->role(), QAccessible::Button);
}

}  // namespace
}  // namespace pixmora_test
