// The desktop's open dialog behind the modal seam, driven for real offscreen.
#include "platform/forms/internal/open_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/byte_names.h"

namespace {

// The folders the open dialog's model has read through. The model is watched
// from the moment the dialog shows: its reader works on a thread of its own
// and hands its signals to the dialog's event loop, which has not run by
// then, so none of them is missed.
class LoadedFolders : public QObject {
 public:
  LoadedFolders() { QApplication::instance()->installEventFilter(this); }
  bool Contains(const QString& folder) const { return folders_.contains(QDir(folder).canonicalPath()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    if (event->type() == QEvent::Show && dialog) {
      if (auto* model = dialog->findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::directoryLoaded, this,
                [this](const QString& folder) { folders_ << QDir(folder).canonicalPath(); });
    }
    return false;
  }

 private:
  QStringList folders_;
};

// Shows the dialog and hands it to `drive` once it is up. Whatever `drive`
// leaves open is cancelled, so a failed check never leaves a modal dialog
// waiting for a hand that never comes.
std::optional<std::string> ShowAndDrive(const forms::OpenDialogRequest& request,
                                        const std::function<void(QFileDialog&)>& drive) {
  bool driven = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || driven) return;
    driven = true;
    poll.stop();
    drive(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  auto chosen = forms::ShowOpenDialog(request);
  EXPECT_TRUE(driven) << "the dialog never showed";
  return chosen;
}

// The names the dialog lists in its folder once its model has read the whole
// folder: anything the filter wrongly let through is among them by then.
QStringList Listed(QFileDialog& dialog, const LoadedFolders& loaded) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!model) return {};
  const QString path = dialog.directory().absolutePath();
  if (!QTest::qWaitFor([&] { return loaded.Contains(path); }, 5000)) {
    ADD_FAILURE() << "the dialog never finished reading " << path.toStdString();
    return {};
  }
  const QModelIndex folder = model->index(path);
  QStringList names;
  for (int row = 0; row < model->rowCount(folder); ++row) names << model->index(row, 0, folder).data().toString();
  names.sort();
  return names;
}

// Whether every column is as wide as its content asks (the view's own
// measure, icons and margins included), once there is content.
bool ColumnsFit(QTreeView& view) {
  if (view.model()->rowCount(view.rootIndex()) == 0) return false;
  const QAbstractItemView& asItemView = view;  // where the measure is public
  for (int column = 0; column < view.header()->count(); ++column)
    if (view.header()->sectionSize(column) < asItemView.sizeHintForColumn(column)) return false;
  return true;
}

class OpenDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"cat.bmp", "CAT.BMP", "Mixed.Bmp", "photo.jpg", "bmp"}) {
      QFile file(QDir(dir.path()).filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir("sub");
  }
  QTemporaryDir dir;
  LoadedFolders loaded;
};

TEST_F(OpenDialogTest, ShowsTitleOneFilterEntryAndBitmapsInAnyCaseInTheStartFolder) {
  const auto chosen = ShowAndDrive(
      {"フォルダ選択", "ビットマップファイル|*.bmp", dir.path().toStdString(), ""}, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "フォルダ選択");
        auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        ASSERT_EQ(types->count(), 1);
        EXPECT_EQ(types->itemText(0), "ビットマップファイル");
        EXPECT_EQ(dialog.directory().absolutePath(), dir.path());
        EXPECT_EQ(Listed(dialog, loaded), (QStringList{"CAT.BMP", "Mixed.Bmp", "cat.bmp", "sub"}));
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("CAT.BMP");
        QTest::keyClick(name, Qt::Key_Return);
      });
  EXPECT_EQ(chosen, QDir(dir.path()).filePath("CAT.BMP").toStdString());
}

TEST_F(OpenDialogTest, CancelGivesNothingAlsoFromAFolderThatIsGone) {
  const std::string gone = dir.path().toStdString() + "/gone";
  const auto chosen = ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", gone, ""},
                                   [](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(OpenDialogTest, ATypedAbsolutePathIsChosenWhereverTheDialogStarted) {
  const std::string path = QDir(dir.path()).filePath("cat.bmp").toStdString();
  const auto chosen =
      ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", "ERROR", ""}, [&](QFileDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path));
        QTest::keyClick(name, Qt::Key_Return);
      });
  EXPECT_EQ(chosen, path);
}

// The detail view on first show: every column wide enough for what the
// folder shows in it ("225.05 KiB", the type), not cut to Qt's first widths.
TEST(OpenDialogColumns, FitWhatTheStartFolderShows) {
  QTemporaryDir dir;
  QFile file(dir.filePath("a picture with a long name.bmp"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.resize(225 * 1024 + 50);
  file.close();
  bool fitted = false;
  ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", dir.path().toStdString(), ""}, [&](QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(view, nullptr);
    // Fitted once the folder is listed; until then the columns are Qt's.
    for (QDeadlineTimer deadline(5000); !ColumnsFit(*view) && !deadline.hasExpired();) QTest::qWait(10);
    fitted = ColumnsFit(*view);
  });
  EXPECT_TRUE(fitted) << "a column cuts its text";
}

// Qt lists a name whose bytes are not UTF-8 with U+FFFD in their place and
// hands that text back; the choice is the file's own bytes again, and refused
// where two names look alike, since either could be meant.
struct AlikeRow {
  const char* name;
  std::vector<std::string> files;  // in the folder, as bytes
  std::optional<std::string> chosen;
};

class NamesNotUtf8Test : public OpenDialogTest, public ::testing::WithParamInterface<AlikeRow> {};

TEST_P(NamesNotUtf8Test, TheChoiceIsTheFilesOwnBytes) {
  const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/caf\xe9";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const pixmora_test::RemovedByBytes removed(folder);
  for (const std::string& name : GetParam().files) {
    const std::string file = std::string(folder).append("/").append(name);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const auto chosen = ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", dir.path().toStdString(), ""},
                                   [&](QFileDialog& dialog) {
                                     auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                                     ASSERT_NE(name, nullptr);
                                     name->setText(dir.path() + QString::fromUtf8("/caf\uFFFD/a\uFFFD.bmp"));
                                     QTest::keyClick(name, Qt::Key_Return);
                                   });
  if (GetParam().chosen)
    EXPECT_EQ(chosen, folder + "/" + *GetParam().chosen);
  else
    EXPECT_EQ(chosen, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Folders, NamesNotUtf8Test,
                         ::testing::Values(AlikeRow{"OneByteName", {"a\xfe.bmp", "b.bmp"}, "a\xfe.bmp"},
                                           AlikeRow{"TwoNamesShownAlike", {"a\xfe.bmp", "a\xff.bmp"}, std::nullopt},
                                           AlikeRow{"AByteNameAndARealReplacementCharacter",
                                                    {"a\xfe.bmp", "a\xef\xbf\xbd.bmp"},
                                                    std::nullopt}),
                         [](const ::testing::TestParamInfo<AlikeRow>& row) { return std::string(row.param.name); });

}  // namespace
