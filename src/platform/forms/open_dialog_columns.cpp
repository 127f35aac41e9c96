#include "platform/forms/internal/open_dialog_columns.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

namespace forms {
namespace {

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

}  // namespace

OpenDialogColumns::OpenDialogColumns(QFileDialog& dialog, QTreeView& view)
    : QObject(&view), dialog_(dialog), view_(view) {
  // The names take what the other columns leave; a stretched last column
  // would instead shrink the dates whenever the view narrows.
  view.header()->setStretchLastSection(false);
  soon_.setSingleShot(true);
  soon_.setInterval(0);  // after the rows are laid out, and once for a burst of changes
  connect(&soon_, &QTimer::timeout, this, &OpenDialogColumns::Fit);
  if (auto* files = dialog.findChild<QFileSystemModel*>()) {
    connect(files, &QFileSystemModel::directoryLoaded, this, &OpenDialogColumns::FitSoon);
    connect(files, &QFileSystemModel::rootPathChanged, this, [this] {
      sizedByUser_ = false;
      FitSoon();
    });
  }
  const QAbstractItemModel* rows = view.model();
  connect(rows, &QAbstractItemModel::rowsInserted, this, &OpenDialogColumns::FitSoon);
  connect(rows, &QAbstractItemModel::dataChanged, this, &OpenDialogColumns::FitSoon);
  connect(rows, &QAbstractItemModel::layoutChanged, this, &OpenDialogColumns::FitSoon);
  connect(rows, &QAbstractItemModel::modelReset, this, &OpenDialogColumns::FitSoon);
  connect(view.header(), &QHeaderView::sectionResized, this, [this] {
    // Only a hand on the header's edge moves a column while no fit runs.
    if (!fitting_ && QGuiApplication::mouseButtons() != Qt::NoButton) sizedByUser_ = true;
  });
  view.viewport()->installEventFilter(this);
}

bool OpenDialogColumns::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_.viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) FitSoon();
  return false;
}

void OpenDialogColumns::FitSoon() {
  if (!sizedByUser_) soon_.start();
}

void OpenDialogColumns::Fit() {
  if (sizedByUser_ || !view_.isVisible()) return;
  const QScopedValueRollback fitting(fitting_, true);
  QHeaderView* header = view_.header();
  int others = 0;
  for (int column = 1; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    view_.resizeColumnToContents(column);
    others += header->sectionSize(column);
  }
  view_.resizeColumnToContents(0);
  const int names = header->sectionSize(0);
  if (!widened_ && view_.model()->rowCount(view_.rootIndex()) > 0) {
    widened_ = true;
    WidenToShow(dialog_, names + others - view_.viewport()->width());
  }
  // Where even the dialog's full width is too little, the names give way
  // (Qt elides them), down to their heading.
  header->resizeSection(0, std::max(header->sectionSizeHint(0), view_.viewport()->width() - others));
}

}  // namespace forms
