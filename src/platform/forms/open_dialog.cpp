#include "platform/forms/internal/open_dialog.h"

#include <dirent.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/forms/internal/dialog_owner.h"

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

// The entries of `folder` whose names Qt shows as `shown`.
std::vector<std::string> EntriesShownAs(const std::string& folder, const QString& shown) {
  std::vector<std::string> found;
  DIR* listing = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!listing) return found;
  while (const dirent* entry = ::readdir(listing))
    if (QString::fromUtf8(entry->d_name) == shown) found.emplace_back(entry->d_name);
  ::closedir(listing);
  return found;
}

// The dialog lists names through Qt, which shows each byte of a name that is
// not UTF-8 as U+FFFD, and hands the choice back as that text. Where a part
// of the chosen path holds U+FFFD, the folder is listed to find the entry
// that shows so; two entries that show alike (a\xFE.bmp, a\xFF.bmp and a
// real "a\uFFFD.bmp") cannot be told apart, and the choice is refused. A
// typed name that matches nothing is the name typed.
std::optional<std::string> BytesOfChoice(const QString& chosen) {
  if (!chosen.contains(QChar::ReplacementCharacter)) return chosen.toStdString();
  const QStringList parts = chosen.split('/');
  std::string path = parts.front().toStdString();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString& part = parts[i];
    std::string bytes = part.toStdString();
    if (part.contains(QChar::ReplacementCharacter)) {
      const std::vector<std::string> entries = EntriesShownAs(path, part);
      if (entries.size() > 1) return std::nullopt;
      if (entries.size() == 1) bytes = entries.front();
    }
    path += '/' + bytes;
  }
  return path;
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
  if (dialog && accepted && !dialog->selectedFiles().isEmpty()) chosen = BytesOfChoice(dialog->selectedFiles().front());
  delete dialog;
  return chosen;
}

}  // namespace forms
