// Menu items: the mark is the handler's, and Qt is told of it only while it
// is set, so an item that is not checked carries no check box at all.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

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

}  // namespace
