// PrintForm: the client area as the screen shows it, on the default printer,
// at its on-screen physical size from the top left of the printable area.
#include <dlfcn.h>

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/forms/form.h"
#include "platform/forms/internal/form_window.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

// The size the client area has on the screen, in the printer's pixels, made
// smaller (keeping its shape) when it does not fit the printable area.
QSizeF PrintedSize(const QWidget& client, const QPrinter& printer) {
  const double inchesWide = double(client.width()) / client.logicalDpiX();
  const double inchesHigh = double(client.height()) / client.logicalDpiY();
  QSizeF size(inchesWide * printer.logicalDpiX(), inchesHigh * printer.logicalDpiY());
  const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
  if (size.width() > page.width() || size.height() > page.height()) size.scale(page, Qt::KeepAspectRatio);
  return size;
}

// Qt hands the finished job to CUPS and drops the answer, so a queue that
// refuses it (not accepting jobs, the server gone) would lose the print
// without a word. The answer is still there: libcups keeps the status of this
// thread's last request, and Qt's print plugin has loaded libcups already.
bool PrintSystemRefusedTheJob() {
  void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (!cups) return false;  // not printing through CUPS
  using LastError = int (*)();
  const auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
  constexpr int kFirstIppError = 0x0400;  // client errors, server errors, then the library's own
  const bool refused = lastError && lastError() >= kFirstIppError;
  dlclose(cups);
  return refused;
}

}  // namespace

void Form::PrintForm() {
  FormWindow* window = WindowOf(*this);
  if (!window) return;
  // With no printer QPrinter quietly becomes a PDF writer with no file name
  // and still calls itself valid: ask the print system for a real one.
  const QPrinterInfo target = QPrinterInfo::defaultPrinter();
  if (target.isNull()) Raise(kErrPrinter);

  QWidget& client = *window->client();
  const QPixmap shot = client.grab();  // device pixels: sharp on a scaled desktop
  QPrinter printer(target, QPrinter::HighResolution);
  printer.setFullPage(false);  // the origin is the top left of the printable area
  printer.setDocName(window->windowTitle());
  QPainter painter;
  if (!painter.begin(&printer)) Raise(kErrPrinter);
  painter.drawPixmap(QRectF(QPointF(0, 0), PrintedSize(client, printer)), shot, QRectF(shot.rect()));
  // The job goes to the print system only here.
  if (!painter.end() || printer.printerState() == QPrinter::Error || PrintSystemRefusedTheJob()) Raise(kErrPrinter);
}

}  // namespace forms
