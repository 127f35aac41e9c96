/*
 * Gives the application's windows the theme's icon, or else the built-in file, and sets nothing
 * when neither is there.
 */
#include "program_icon.h"

#include <QApplication>
#include <QFile>
#include <QIcon>

namespace forms {

void ApplyProgramIcon() {
  QIcon icon = QIcon::fromTheme("pixmora");
  if (icon.isNull() && QFile::exists(":/pixmora/icon.png")) icon = QIcon(":/pixmora/icon.png");
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

}  // namespace forms
