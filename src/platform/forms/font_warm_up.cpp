#include "platform/forms/internal/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <system_error>
#include <thread>

namespace forms {

void WarmUpFontConfiguration() {
  // Fontconfig guards its own start-up; whichever thread gets there second
  // waits for the first and then shares what it read.
  try {
    std::thread([] { FcInit(); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare (a process limit, a full address space): the
    // toolkit reads the configuration itself when it first needs it.
  }
}

void NameTheMenusJapaneseFont() {
  // The Japanese gothic fonts the package brings, the first as fontconfig
  // itself prefers them for Japanese. Another font that stands in for them
  // is left to fontconfig to find.
  for (const char* family : {"IPAGothic", "IPAPGothic"}) {
    if (!QFontDatabase::hasFamily(family)) continue;
    QFont font = QApplication::font("QMenuBar");
    font.setFamilies({family});
    QApplication::setFont(font, "QMenuBar");
    QApplication::setFont(font, "QMenu");
    return;
  }
}

}  // namespace forms
