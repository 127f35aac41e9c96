#include "platform/forms/internal/open_dialog.h"

#include <dirent.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/forms/internal/dialog_owner.h"
#include "platform/forms/internal/open_dialog_rows.h"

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

// Makes `dialog` `more` pixels wider, as far as its screen has room, keeping
// its centre where it was.
void WidenToShow(QWidget& dialog, int more) {
  if (more <= 0) return;
  QRect frame = dialog.geometry();
  const QRect room = dialog.screen() ? dialog.screen()->availableGeometry() : frame;
  more = std::min(more, room.width() - dialog.frameGeometry().width());
  if (more <= 0) return;
  frame.adjust(-more / 2, 0, more - more / 2, 0);
  frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() - frame.width() + 1)));
  dialog.setGeometry(frame);
}

// The detail view's columns start at fixed widths that cut sizes and types
// ("225...KiB"). Once the first folder is listed they are made wide enough
// for what it shows, and the dialog wide enough for them all where the
// screen has room (a larger font or scale would otherwise need a scroll bar);
// after that they are the user's to drag.
void FitColumnsOnceListed(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>("treeView");
  if (!model || !view) return;
  auto fitted = std::make_shared<bool>(false);
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [&dialog, view, fitted] {
    if (*fitted) return;
    *fitted = true;
    // After the rows are laid out, which follows the signal.
    QTimer::singleShot(0, view, [&dialog, view] {
      QHeaderView* header = view->header();
      int needed = 0;
      for (int column = 0; column < header->count(); ++column) {
        view->resizeColumnToContents(column);
        needed += header->sectionSize(column);
      }
      WidenToShow(dialog, needed - view->viewport()->width());
      // The names take what is left, and never less than they need.
      header->resizeSection(
          0, std::max(header->sectionSize(0), view->viewport()->width() - (needed - header->sectionSize(0))));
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

// The dialog takes a row it cannot find in Qt's model for the root of all
// folders, and opens that when the row is activated: a row of a name that is
// not UTF-8 is chosen instead. Choosing it by a click shows its name in the
// name box, as the dialog does for its own rows.
void ChooseLeftOutRows(QFileDialog& dialog, OpenDialogRows& rows) {
  auto* names = dialog.findChild<QLineEdit*>("fileNameEdit");
  for (auto* view : {static_cast<QAbstractItemView*>(dialog.findChild<QListView*>("listView")),
                     static_cast<QAbstractItemView*>(dialog.findChild<QTreeView*>("treeView"))}) {
    if (!view) continue;
    QObject::disconnect(view, SIGNAL(activated(QModelIndex)), &dialog, SLOT(_q_enterDirectory(QModelIndex)));
    QObject::connect(view, &QAbstractItemView::activated, &dialog, [&dialog, &rows](const QModelIndex& index) {
      if (rows.BytesAt(index))
        QMetaObject::invokeMethod(&dialog, "accept");
      else
        QMetaObject::invokeMethod(&dialog, "_q_enterDirectory", Q_ARG(QModelIndex, index));
    });
  }
  auto* list = dialog.findChild<QListView*>("listView");
  if (!list || !names) return;
  QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, names, [list, names, &rows] {
    const QModelIndexList chosen = list->selectionModel()->selectedRows();
    if (chosen.size() == 1 && rows.BytesAt(chosen.front()) && !names->hasFocus())
      names->setText(chosen.front().data().toString());
  });
}

// The bytes of the row the dialog was left with, when it is one of a name
// that is not UTF-8.
std::optional<std::string> LeftOutRowChosen(QFileDialog& dialog, const OpenDialogRows& rows) {
  auto* list = dialog.findChild<QListView*>("listView");
  if (!list) return std::nullopt;
  const QModelIndexList chosen = list->selectionModel()->selectedRows();
  return chosen.size() == 1 ? rows.BytesAt(chosen.front()) : std::nullopt;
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
  auto* rows = new OpenDialogRows(dialog);
  dialog->setProxyModel(rows);
  ChooseLeftOutRows(*dialog, *rows);
  CentreOver(*dialog, dialog->parentWidget());
  const bool accepted = dialog->exec() == QDialog::Accepted;
  std::optional<std::string> chosen;
  if (dialog && accepted && !dialog->selectedFiles().isEmpty()) {
    chosen = LeftOutRowChosen(*dialog, *rows);
    if (!chosen) chosen = BytesOfChoice(dialog->selectedFiles().front());
  }
  delete dialog;
  return chosen;
}

}  // namespace forms
