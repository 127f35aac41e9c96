// The menus' Japanese font, named at start-up so that their first layout
// needs no search for a font that has Japanese glyphs.
#include "platform/forms/internal/font_warm_up.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

TEST(MenusJapaneseFont, IsTheGothicFontByNameForTheBarAndItsMenus) {
  const QFont bar = QApplication::font("QMenuBar"), menu = QApplication::font("QMenu");
  forms::NameTheMenusJapaneseFont();
  QMenuBar menuBar;
  QMenu file("ファイル(&F)");
  menuBar.ensurePolished();  // where a widget takes the fonts set for its class
  file.ensurePolished();
  EXPECT_EQ(QFontInfo(menuBar.font()).family(), "IPAGothic");
  EXPECT_EQ(QFontInfo(file.font()).family(), "IPAGothic");
  EXPECT_EQ(menuBar.font().pointSizeF(), bar.pointSizeF()) << "only the family changes";
  QApplication::setFont(bar, "QMenuBar");
  QApplication::setFont(menu, "QMenu");
}

}  // namespace
