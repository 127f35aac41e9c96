#include "platform/runtime/internal/program_icon.h"

#include <QApplication>
#include <QIcon>

namespace forms {

// Every size the desktop theme gets is built in, so the window needs no theme
// lookup, which would take longer than the rest of start-up's own work.
void ApplyProgramIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const QString file = size == 32 ? QString(":/pixmora/icon.png") : QString(":/pixmora/icon-%1.png").arg(size);
    icon.addFile(file, QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
}

}  // namespace forms
