// PrintForm: the client area as the screen shows it, on the default printer,
// at its on-screen physical size from the top left of the printable area.
#include <dlfcn.h>
#include <unistd.h>

#include <QPixmap>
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

// Opened at the first print and kept for the rest of the run; nullptr when
// it cannot be (a broken install), which is a print that failed.
PrintShotFunction PrintShot() {
  static const PrintShotFunction print = []() -> PrintShotFunction {
    const std::string path = PrintModulePath();
    void* module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return module ? reinterpret_cast<PrintShotFunction>(dlsym(module, kPrintShotEntry)) : nullptr;
  }();
  return print;
}

}  // namespace

void Form::PrintForm() {
  FormWindow* window = WindowOf(*this);
  if (!window) return;
  const PrintShotFunction print = PrintShot();
  if (!print) Raise(kErrPrinter);
  QWidget& client = *window->client();
  const QPixmap shot = client.grab();  // device pixels: sharp on a scaled desktop
  const double widthInches = double(client.width()) / client.logicalDpiX();
  const double heightInches = double(client.height()) / client.logicalDpiY();
  if (print(shot, widthInches, heightInches, window->windowTitle()) != static_cast<int>(PrintOutcome::kPrinted))
    Raise(kErrPrinter);
}

}  // namespace forms
