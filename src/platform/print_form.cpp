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
}

void Form::PrintForm() {
  FormWindow* window = WindowOf(*this);
  if (!window) return;
  // QPrinter falls back to PDF output with no file when there is no printer,
  // and still calls itself valid: ask CUPS for a real default printer first.
  const QPrinterInfo target = QPrinterInfo::defaultPrinter();
  if (target.isNull()) Raise(kErrPrinter, kPrintFailed);

  QWidget* client = window->client();
  const QPixmap shot = client->grab();  // in device pixels on a scaled desktop
  QPrinter printer(target, QPrinter::HighResolution);
  printer.setFullPage(false);
  printer.setDocName(window->windowTitle());
  QPainter painter;
  if (!painter.begin(&printer)) Raise(kErrPrinter, kPrintFailed);

  const double inchesWide = client->width() / client->logicalDpiX();
  const double inchesHigh = client->height() / client->logicalDpiY();
  QSizeF size(inchesWide * printer.logicalDpiX(), inchesHigh * printer.logicalDpiY());
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  if (size.width() > page.width() || size.height() > page.height())
    size = size.scaled(page.size(), Qt::KeepAspectRatio);
  painter.drawPixmap(QRectF(QPointF(0, 0), size), shot, QRectF(shot.rect()));
  if (!painter.end()) Raise(kErrPrinter, kPrintFailed);
}

}  // namespace forms
