#include "platform/controls/internal/open_dialog.h"

#include <QFileDialog>
#include <QStringList>

namespace forms {
namespace {

// Bitmaps come from Windows, where names ignore case: "*.bmp" has to find
// CAT.BMP as well, and the desktop's dialogs match patterns case-sensitively.
QString AnyCasePattern(const QString& pattern) {
  QString out;
  for (const QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
    else
      out += c;
  }
  return out;
}

// "description|pattern|description|pattern" becomes Qt's "description (pattern)"
// entries; the dialog hides the patterns, showing the descriptions alone.
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts))
      patterns << AnyCasePattern(pattern.trimmed());
    out << parts[i] + " (" + patterns.join(' ') + ")";
  }
  return out;
}

}  // namespace

std::optional<std::string> ShowOpenDialog(const OpenDialogRequest& r) {
  QFileDialog dialog(nullptr, QString::fromStdString(r.title));
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name of a file that does not exist is handed back; loading it fails.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = NameFilters(r.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // A start folder that is gone (or "ERROR") is handed over all the same.
  if (!r.initDir.empty()) dialog.setDirectory(QString::fromStdString(r.initDir));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace forms
