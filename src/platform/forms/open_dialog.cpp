#include "platform/forms/internal/open_dialog.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <vector>

#include "platform/forms/internal/dialog_owner.h"
#include "platform/forms/internal/open_dialog_choice.h"
#include "platform/forms/internal/open_dialog_columns.h"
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

// A Qt release changed the dialog under the program: whoever starts it from
// a terminal learns why the dialog acts as it does.
void SayMissed(const std::vector<std::string>& missed) {
  for (const std::string& what : missed) qWarning("pixmora: the open dialog: %s", what.c_str());
}

// The view of Qt's dialog named `name`; where none is, the one that shows
// `rows` (the side bar of places is a list view too).
template <class View>
View* FindView(QFileDialog& dialog, const char* name, const QAbstractItemModel& rows,
               std::vector<std::string>& missed) {
  if (auto* view = dialog.findChild<View*>(name)) return view;
  for (auto* view : dialog.findChildren<View*>()) {
    if (view->model() != &rows) continue;
    missed.push_back(std::string("it has no view named ") + name + "; the one that shows its rows is used");
    return view;
  }
  missed.push_back(std::string("it has no view named ") + name);
  return nullptr;
}

// Wires the parts of Qt's dialog that are reached by name, and gives what
// did not take effect.
std::vector<std::string> Wire(QFileDialog& dialog, OpenDialogRows& rows, const OpenDialogNames& names,
                              QAbstractItemView*& selectionView) {
  std::vector<std::string> missed;
  auto* list = FindView<QListView>(dialog, names.listView, rows, missed);
  auto* detail = FindView<QTreeView>(dialog, names.detailView, rows, missed);
  if (detail) new OpenDialogColumns(dialog, *detail);
  std::vector<QAbstractItemView*> views;
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(detail)})
    if (view) views.push_back(view);
  selectionView = views.empty() ? nullptr : views.front();
  const std::vector<std::string> rowsMissed =
      LetLeftOutRowsBeChosen(dialog, rows, views, dialog.findChild<QLineEdit*>(names.nameBox), names.enterFolderSlot);
  missed.insert(missed.end(), rowsMissed.begin(), rowsMissed.end());
  return missed;
}

}  // namespace

std::optional<std::string> ShowOpenDialog(const OpenDialogRequest& r, const OpenDialogNames& names) {
  // Over the window it is asked for; on the heap, as a message box is, so
  // that window's going takes the dialog along.
  QPointer<QFileDialog> dialog = new QFileDialog(DialogOwner(), QString::fromStdString(r.title));
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  // A typed name of a file that does not exist is handed back; loading it fails.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = NameFilters(r.filter);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  // A start folder that is gone (or "ERROR") is handed over all the same.
  if (!r.initDir.empty()) dialog->setDirectory(QString::fromStdString(r.initDir));
  auto* rows = new OpenDialogRows(dialog);
  dialog->setProxyModel(rows);
  QAbstractItemView* selectionView = nullptr;
  SayMissed(Wire(*dialog, *rows, names, selectionView));
  CentreOver(*dialog, dialog->parentWidget());
  const bool accepted = dialog->exec() == QDialog::Accepted;
  std::optional<std::string> chosen;
  if (dialog && accepted) chosen = ChosenBytes(*dialog, *rows, selectionView);
  delete dialog;
  return chosen;
}

}  // namespace forms
