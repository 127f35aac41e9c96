/*
 * Runs a modal file dialog and returns the first chosen path, or nothing when it is cancelled. The
 * filter string is first turned into Qt's form, and an empty filter or start folder leaves the
 * dialog's default.
 */
#include "open_dialog.h"

#include <QFileDialog>
#include <QStringList>

namespace forms {
namespace {

// "description|pattern|description|pattern" becomes Qt's "description (pattern)"
// entries; the dialog hides the patterns, showing the descriptions alone.
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  // Stops before a description that has no pattern; an empty filter splits into one part and so
  // gives no entries. "Bitmaps|*.bmp;*.dib" becomes "Bitmaps (*.bmp *.dib)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    out << parts[i] + " (" + patterns + ")";
  }
  return out;
}

}  // namespace

std::optional<std::string> ShowOpenDialog(const OpenDialogRequest& r) {
  QFileDialog dialog(nullptr, QString::fromStdString(r.title));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = NameFilters(r.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!r.initDir.empty()) dialog.setDirectory(QString::fromStdString(r.initDir));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace forms
