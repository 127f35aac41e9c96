#include "platform/forms/internal/font_warm_up.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace forms {

void WarmUpFontConfiguration() {
  // Fontconfig guards its own start-up; whichever thread gets there second
  // waits for the first and then shares what it read.
  std::thread([] { FcInit(); }).detach();
}

}  // namespace forms
