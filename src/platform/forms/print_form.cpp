// PrintForm: the client area as the screen shows it, on the default printer,
// at its on-screen physical size from the top left of the printable area.
#include <dlfcn.h>
#include <unistd.h>

#include <QPixmap>
#include <QtGlobal>
#include <climits>
#include <string>

#include "platform/forms/form.h"
#include "platform/forms/internal/form_window.h"
#include "platform/forms/internal/print_module.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

// The module beside the program, where the build and the install put it
// (PIXMORA_PRINT_MODULE is its path relative to the program's folder).
std::string PrintModulePath() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  const std::string program(self, static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + PIXMORA_PRINT_MODULE;
}

// What the user is told of any print that fails, as the error's description.
constexpr const char* kPrintFailed = "印刷できませんでした";

// Opened at the first print and kept for the rest of the run. A module that
// cannot be opened (a broken install) is a print that failed: the message
// box cannot say why, so the loader's own words go to the terminal, and the
// next print tries again.
PrintShotFunction PrintShot() {
  static PrintShotFunction print = nullptr;
  if (print) return print;
  const std::string path = PrintModulePath();
  if (path.empty()) {
    qWarning("pixmora: the printing module cannot be found: the program's own path is unknown");
    return nullptr;
  }
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module) print = reinterpret_cast<PrintShotFunction>(dlsym(module, kPrintShotEntry));
  if (!print) {
    const char* why = dlerror();
    qWarning("pixmora: cannot open the printing module: %s", why ? why : path.c_str());
    if (module) dlclose(module);
  }
  return print;
}

}  // namespace

void Form::PrintForm() {
  FormWindow* window = WindowOf(*this);
  if (!window) return;
  const PrintShotFunction print = PrintShot();
  if (!print) Raise(kErrPrinter, kPrintFailed);
  QWidget& client = *window->client();
  const QPixmap shot = client.grab();  // device pixels: sharp on a scaled desktop
  const double widthInches = double(client.width()) / client.logicalDpiX();
  const double heightInches = double(client.height()) / client.logicalDpiY();
  if (print(shot, widthInches, heightInches, window->windowTitle()) != static_cast<int>(PrintOutcome::kPrinted))
    Raise(kErrPrinter, kPrintFailed);
}

}  // namespace forms
