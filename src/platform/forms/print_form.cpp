// PrintForm: the client area as the screen shows it, on the default printer,
// through the printing module, loaded the first time it is asked for.
#include <QCoreApplication>
#include <QLibrary>

#include "platform/forms/form.h"
#include "platform/forms/internal/form_window.h"
#include "platform/forms/internal/printing.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

// The module's entry point, null where it cannot be loaded. The module
// stays loaded once it is: Qt's print support keeps state of its own.
decltype(&PixmoraPrintClientArea) Printing() {
  static const auto entry = [] {
    QLibrary module(QCoreApplication::applicationDirPath() + '/' + kPrintModule);
    return reinterpret_cast<decltype(&PixmoraPrintClientArea)>(module.resolve("PixmoraPrintClientArea"));
  }();
  return entry;
}

}  // namespace

void Form::PrintForm() {
  FormWindow* window = WindowOf(*this);
  if (!window) return;
  const auto print = Printing();
  if (!print || !print(*window->client(), window->windowTitle())) Raise(kErrPrinter);
}

}  // namespace forms
