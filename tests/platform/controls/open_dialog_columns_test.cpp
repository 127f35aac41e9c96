// The open dialog's detail view on first show: every column wide enough for
// what the folder shows in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "platform/controls/internal/open_dialog.h"

namespace {

// Whether every column is as wide as its content asks (the view's own
// measure, icons and margins included), once there is content.
bool ColumnsFit(QTreeView& view) {
  if (view.model()->rowCount(view.rootIndex()) == 0) return false;
  const QAbstractItemView& asItemView = view;  // where the measure is public
  for (int column = 0; column < view.header()->count(); ++column)
    if (view.header()->sectionSize(column) < asItemView.sizeHintForColumn(column)) return false;
  return true;
}

TEST(OpenDialogColumns, FitWhatTheStartFolderShows) {
  QTemporaryDir dir;
  QFile file(dir.filePath("a picture with a long name.bmp"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.resize(225 * 1024 + 50);  // "225.05 KiB"
  file.close();

  bool fitted = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    poll.stop();
    auto* view = dialog->findChild<QTreeView*>("treeView");
    // Fitted once the folder is listed; until then the columns are Qt's.
    for (QDeadlineTimer deadline(5000); view && !ColumnsFit(*view) && !deadline.hasExpired();) QTest::qWait(10);
    fitted = view && ColumnsFit(*view);
    dialog->reject();
  });
  poll.start();
  forms::ShowOpenDialog({"フォルダ選択", "ビットマップファイル|*.bmp", dir.path().toStdString(), ""});
  EXPECT_TRUE(fitted) << "a column cuts its text";
}

}  // namespace
