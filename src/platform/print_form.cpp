// PrintForm: the client area as the screen shows it, on the default printer,
// at its on-screen physical size from the top left of the printable area.
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "errors.h"
#include "form.h"
#include "native.h"

namespace forms {
namespace {

constexpr const char* kPrintFailed = "印刷できませんでした";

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

}  // namespace

void Form::PrintForm() {
  FormWindow* window = WindowOf(*this);
  if (!window) return;
  // With no printer QPrinter quietly becomes a PDF writer with no file name
  // and still calls itself valid: ask the print system for a real one.
  const QPrinterInfo target = QPrinterInfo::defaultPrinter();
  if (target.isNull()) Raise(kErrPrinter, kPrintFailed);

  QWidget& client = *window->client();
  const QPixmap shot = client.grab();  // device pixels: sharp on a scaled desktop
  QPrinter printer(target, QPrinter::HighResolution);
  printer.setFullPage(false);  // the origin is the top left of the printable area
  printer.setDocName(window->windowTitle());
  QPainter painter;
  if (!painter.begin(&printer)) Raise(kErrPrinter, kPrintFailed);
  painter.drawPixmap(QRectF(QPointF(0, 0), PrintedSize(client, printer)), shot, QRectF(shot.rect()));
  // The job goes to the print system only here.
  if (!painter.end() || printer.printerState() == QPrinter::Error) Raise(kErrPrinter, kPrintFailed);
}

}  // namespace forms
