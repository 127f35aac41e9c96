// The printing module: a window's picture, as the screen shows it, on the
// default printer.
#include <dlfcn.h>

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/forms/internal/print_module.h"

namespace {

using forms::PrintOutcome;

// The size on paper in the printer's pixels, made smaller (keeping its
// shape) when it does not fit the printable area.
QSizeF PrintedSize(double widthInches, double heightInches, const QPrinter& printer) {
  QSizeF size(widthInches * printer.logicalDpiX(), heightInches * printer.logicalDpiY());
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

int PixmoraPrintShot(const QPixmap& shot, double widthInches, double heightInches, const QString& title) {
  // With no printer QPrinter quietly becomes a PDF writer with no file name
  // and still calls itself valid: ask the print system for a real one.
  const QPrinterInfo target = QPrinterInfo::defaultPrinter();
  if (target.isNull()) return static_cast<int>(PrintOutcome::kNoPrinter);
  QPrinter printer(target, QPrinter::HighResolution);
  printer.setFullPage(false);  // the origin is the top left of the printable area
  printer.setDocName(title);
  QPainter painter;
  if (!painter.begin(&printer)) return static_cast<int>(PrintOutcome::kFailed);
  painter.drawPixmap(QRectF(QPointF(0, 0), PrintedSize(widthInches, heightInches, printer)), shot, QRectF(shot.rect()));
  // The job goes to the print system only here.
  if (!painter.end() || printer.printerState() == QPrinter::Error || PrintSystemRefusedTheJob())
    return static_cast<int>(PrintOutcome::kFailed);
  return static_cast<int>(PrintOutcome::kPrinted);
}
