#include "platform/forms/internal/program_icon.h"

#include <QApplication>
#include <QIcon>

#include "platform/pictures/native/program_icons.h"

namespace forms {

// Built in, so the window needs no theme lookup, which would take longer than
// the rest of start-up's own work. Only the sizes a task bar or window list
// draws: the window hands every size's pixels to the desktop as it is first
// shown, and the 128 and 256 pixel pictures took as long to decode as all
// the rest of the icon; larger ones come from the icon theme, through the
// desktop entry.
void ApplyProgramIcon() {
  LoadProgramIcons();
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) {
    const QString file = size == 32 ? QString(":/pixmora/icon.png") : QString(":/pixmora/icon-%1.png").arg(size);
    icon.addFile(file, QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace forms
