#include "platform/forms/internal/open_dialog_choice.h"

#include <dirent.h>

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStringList>
#include <QStyle>

#include "platform/forms/internal/open_dialog_rows.h"

namespace forms {
namespace {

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

// Qt shows each byte of a name that is not UTF-8 as U+FFFD and hands a typed
// path back as that text. Where a part of the path holds U+FFFD, its folder
// is listed to find the entry that shows so; two entries that show alike
// (a\xFE.bmp, a\xFF.bmp and a real "a\uFFFD.bmp") cannot be told apart, and
// the path is refused. A part that matches nothing is the part typed.
std::optional<std::string> BytesOfTypedPath(const QString& typed) {
  if (!typed.contains(QChar::ReplacementCharacter)) return typed.toStdString();
  const QStringList parts = typed.split('/');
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

// Where Qt's private slot is gone: a double click or Return on a row of a
// name that is not UTF-8 accepts the dialog before the view reports the
// activation that Qt would take for the root of all folders. Qt's own rows
// are left to Qt.
class LeftOutRowGestures : public QObject {
 public:
  LeftOutRowGestures(QFileDialog& dialog, const OpenDialogRows& rows, QAbstractItemView& view)
      : QObject(&view), dialog_(dialog), rows_(rows), view_(view) {
    view.installEventFilter(this);
    view.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QModelIndex row = RowActivatedBy(watched, *event);
    if (!rows_.BytesAt(row)) return false;
    view_.setCurrentIndex(row);
    view_.selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    static_cast<QDialog&>(dialog_).accept();  // QFileDialog's own, public as QDialog's
    return true;
  }

 private:
  QModelIndex RowActivatedBy(QObject* watched, const QEvent& event) const {
    if (watched == &view_ && event.type() == QEvent::KeyPress) {
      const int key = static_cast<const QKeyEvent&>(event).key();
      return key == Qt::Key_Return || key == Qt::Key_Enter ? view_.currentIndex() : QModelIndex();
    }
    if (watched != view_.viewport()) return {};
    const bool onSingleClick = view_.style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, &view_);
    const auto activates = onSingleClick ? QEvent::MouseButtonRelease : QEvent::MouseButtonDblClick;
    if (event.type() != activates) return {};
    const auto& mouse = static_cast<const QMouseEvent&>(event);
    return mouse.button() == Qt::LeftButton ? view_.indexAt(mouse.position().toPoint()) : QModelIndex();
  }

  QFileDialog& dialog_;
  const OpenDialogRows& rows_;
  QAbstractItemView& view_;
};

// Sends the activation of a row of a name that is not UTF-8 to accept, and
// every other row's on to Qt's own slot. False where the dialog has no
// such slot, or its views are not connected to it by that name.
bool RerouteActivation(QFileDialog& dialog, const OpenDialogRows& rows, QAbstractItemView& view,
                       const char* enterFolderSlot) {
  const QByteArray slot = QMetaObject::normalizedSignature(enterFolderSlot);
  if (dialog.metaObject()->indexOfSlot(slot.constData()) < 0) return false;
  // What SLOT() makes of a name.
  const QByteArray slotCode = QByteArray::number(QSLOT_CODE) + slot;
  if (!QObject::disconnect(&view, SIGNAL(activated(QModelIndex)), &dialog, slotCode.constData())) return false;
  const QByteArray method = slot.left(slot.indexOf('('));
  QObject::connect(&view, &QAbstractItemView::activated, &dialog, [&dialog, &rows, method](const QModelIndex& index) {
    if (rows.BytesAt(index))
      static_cast<QDialog&>(dialog).accept();
    else
      QMetaObject::invokeMethod(&dialog, method.constData(), Q_ARG(QModelIndex, index));
  });
  return true;
}

}  // namespace

std::vector<std::string> LetLeftOutRowsBeChosen(QFileDialog& dialog, const OpenDialogRows& rows,
                                                const std::vector<QAbstractItemView*>& views, QLineEdit* nameBox,
                                                const char* enterFolderSlot) {
  std::vector<std::string> missed;
  for (QAbstractItemView* view : views) {
    if (RerouteActivation(dialog, rows, *view, enterFolderSlot)) continue;
    new LeftOutRowGestures(dialog, rows, *view);
    missed.push_back(std::string("its views are not connected to the slot ") + enterFolderSlot +
                     "; a double click or Return on a name that is not UTF-8 is caught on the view instead");
  }
  if (!nameBox) {
    missed.emplace_back("it has no name box; a click on a name that is not UTF-8 leaves the name box as it was");
    return missed;
  }
  if (views.empty()) return missed;
  QItemSelectionModel* selection = views.front()->selectionModel();  // the views share it
  QObject::connect(selection, &QItemSelectionModel::selectionChanged, nameBox, [selection, nameBox, &rows] {
    const QModelIndexList chosen = selection->selectedRows();
    if (chosen.size() != 1 || !rows.BytesAt(chosen.front()) || nameBox->hasFocus()) return;
    const QModelIndex row = chosen.front();
    nameBox->setText(row.data().toString());
    // Qt selects the row of its own that the name box names, which is
    // another file where a real U+FFFD shows the same: the chosen row stays
    // the only one.
    if (selection->selectedRows().size() != 1)
      selection->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
  // A name typed over a chosen row is the choice. Qt lets go of its own rows
  // for a typed name only while the name box has the focus, and never of
  // these rows, which it cannot find: the dialog would hand back the row.
  QObject::connect(nameBox, &QLineEdit::textEdited, selection, [selection](const QString& typed) {
    QItemSelection others;
    for (const QModelIndex& row : selection->selectedRows())
      if (row.data().toString() != typed) others.select(row, row);
    if (!others.isEmpty()) selection->select(others, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
  });
  return missed;
}

std::optional<std::string> ChosenBytes(const QFileDialog& dialog, const OpenDialogRows& rows,
                                       const QAbstractItemView* view) {
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  const QString& chosen = files.front();
  if (view && view->selectionModel()) {
    // The row last clicked first, where rows that show alike are selected.
    QModelIndexList selected = view->selectionModel()->selectedRows();
    const QModelIndex current = view->currentIndex().siblingAtColumn(0);
    if (selected.removeAll(current) > 0) selected.prepend(current);
    for (const QModelIndex& row : selected) {
      if (row.data(QFileSystemModel::FilePathRole).toString() != chosen) continue;
      if (auto bytes = rows.BytesAt(row)) return bytes;
      // Qt's own rows are the names that are UTF-8, as shown.
      return chosen.toStdString();
    }
  }
  return BytesOfTypedPath(chosen);
}

}  // namespace forms
