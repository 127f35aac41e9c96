// Menus: the mark is the handler's, and Qt is told of it only while it is
// set, so an item that is not checked carries no check box at all; the menu
// bar's bottom line sits right above the window's views at any scale (this
// test also runs with the screen scaled to twice the size).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/controls/native/program_style.h"
#include "platform/forms.h"
#include "platform/testing/testing.h"

using namespace forms;

namespace {

class MenuWindow : public Form {
 public:
  MenuWindow() : Form({.caption = "Menus", .clientWidth = 3000, .clientHeight = 1500}) {}
  Menu title, item;
  int clicks = 0;
  bool checkOnClick = false;

 protected:
  void Design() override {
    title.Create(*this, "&File");
    item.Create(title, "&Item");
    item.OnClick([this] {
      ++clicks;
      if (checkOnClick) item.Checked(!item.Checked());
    });
  }
};

TEST(MenuTest, AClickRunsTheHandlerOnceAndLeavesTheMarkToIt) {
  MenuWindow w;
  w.Show();
  QAction* action = forms::testing::NativeAction(w.item);
  EXPECT_FALSE(action->isCheckable()) << "an item never checked shows no box";

  action->trigger();  // the handler leaves the mark alone
  EXPECT_EQ(w.clicks, 1);
  EXPECT_FALSE(w.item.Checked());
  EXPECT_FALSE(action->isCheckable());

  w.item.Checked(true);
  EXPECT_TRUE(action->isCheckable());
  EXPECT_TRUE(action->isChecked());
  action->trigger();  // Qt would clear it on its own; the handler keeps it
  EXPECT_EQ(w.clicks, 2);
  EXPECT_TRUE(w.item.Checked());
  EXPECT_TRUE(action->isChecked());

  w.checkOnClick = true;
  action->trigger();  // the handler clears it
  EXPECT_EQ(w.clicks, 3);
  EXPECT_FALSE(w.item.Checked());
  EXPECT_FALSE(action->isCheckable());
  Unload(w);
  QApplication::processEvents();
}

TEST(MenuTest, TheMenuBarsLineFillsTheRowRightAboveTheViews) {
  forms::UseProgramStyle();  // as the program does at start-up
  MenuWindow w;
  w.Show();
  QWidget* window = forms::testing::NativeWindow(w);
  QWidget* client = forms::testing::NativeClientArea(w);
  const QImage shot = window->grab().toImage();
  const qreal dpr = shot.devicePixelRatio();
  // In device pixels: the first row of the views, and the bar's last one.
  const int viewsTop = static_cast<int>(client->y() * dpr);
  const int lineRow = viewsTop - 1;
  const QColor line = shot.pixelColor(0, lineRow);
  const QColor bar = shot.pixelColor(shot.width() - 2, lineRow - static_cast<int>(3 * dpr));  // past the titles
  EXPECT_NE(line, bar) << "the line is the bar's last row, with no gap below it (scale " << dpr << ")";
  for (int x = 0; x < shot.width(); ++x)
    ASSERT_EQ(shot.pixelColor(x, lineRow), line) << "the line breaks at " << x << " (scale " << dpr << ")";
  Unload(w);
  QApplication::processEvents();
}

}  // namespace
