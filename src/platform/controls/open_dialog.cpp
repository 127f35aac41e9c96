#include "platform/controls/internal/open_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>

#include "platform/runtime/internal/dialog_owner.h"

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

// The detail view's columns start at fixed widths that cut sizes and types
// ("225...KiB"). Once the first folder is listed they are made wide enough
// for what it shows; after that they are the user's to drag.
void FitColumnsOnceListed(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>("treeView");
  if (!model || !view) return;
  auto fitted = std::make_shared<bool>(false);
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view, fitted] {
    if (*fitted) return;
    *fitted = true;
    // After the rows are laid out, which follows the signal.
    QTimer::singleShot(0, view, [view] {
      QHeaderView* header = view->header();
      int others = 0;
      for (int column = 1; column < header->count(); ++column) {
        view->resizeColumnToContents(column);
        others += header->sectionSize(column);
      }
      // The names take what is left, and never less than they need.
      view->resizeColumnToContents(0);
      header->resizeSection(0, std::max(header->sectionSize(0), view->viewport()->width() - others));
    });
  });
}

}  // namespace

std::optional<std::string> ShowOpenDialog(const OpenDialogRequest& r) {
  // Over the window it is asked for; on the heap, as a message box is, so
  // that window's going takes the dialog along.
  QPointer<QFileDialog> dialog = new QFileDialog(DialogOwner(), QString::fromStdString(r.title));
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name of a file that does not exist is handed back; loading it fails.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  FitColumnsOnceListed(*dialog);
  const QStringList filters = NameFilters(r.filter);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  // A start folder that is gone (or "ERROR") is handed over all the same.
  if (!r.initDir.empty()) dialog->setDirectory(QString::fromStdString(r.initDir));
  CentreOver(*dialog, dialog->parentWidget());
  const bool accepted = dialog->exec() == QDialog::Accepted;
  std::optional<std::string> chosen;
  if (dialog && accepted && !dialog->selectedFiles().isEmpty()) chosen = dialog->selectedFiles().front().toStdString();
  delete dialog;
  return chosen;
}

}  // namespace forms
