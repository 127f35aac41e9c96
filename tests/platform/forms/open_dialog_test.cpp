// The desktop's open dialog behind the modal seam, driven for real offscreen.
#include "platform/forms/internal/open_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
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
#include <QLocale>
#include <QScrollBar>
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

// The detail view of the dialog, whose model is the one its views show.
QTreeView& DetailView(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>("treeView");
  EXPECT_NE(view, nullptr);
  return *view;
}

// The rows the dialog shows in its folder once its model has read the whole
// folder: anything the filter wrongly let through is among them by then.
QModelIndexList ShownRows(QFileDialog& dialog, const LoadedFolders& loaded) {
  const QString path = dialog.directory().absolutePath();
  if (!QTest::qWaitFor([&] { return loaded.Contains(path); }, 5000)) {
    ADD_FAILURE() << "the dialog never finished reading " << path.toStdString();
    return {};
  }
  QTreeView& view = DetailView(dialog);
  QModelIndexList rows;
  for (int row = 0; row < view.model()->rowCount(view.rootIndex()); ++row)
    rows << view.model()->index(row, 0, view.rootIndex());
  return rows;
}

QStringList Listed(QFileDialog& dialog, const LoadedFolders& loaded) {
  QStringList names;
  for (const QModelIndex& row : ShownRows(dialog, loaded)) names << row.data().toString();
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

// The detail view on first show, in the program's Japanese whatever the
// user's locale (these tests run again on a real screen under a C and a
// Japanese locale, at 1x and 2x): types, sizes and dates as the Japanese
// locale gives them, and every column wide enough for what the folder shows
// in it, with no scroll bar to reach one.
TEST(OpenDialogColumns, ShowJapaneseAndFitWhatTheStartFolderShows) {
  const QLocale given;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));  // as the program does at start-up
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("a folder"));
  QFile file(dir.filePath("a picture with a long name.bmp"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.resize(225 * 1024 + 50);
  const QDateTime modified(QDate(2026, 12, 25), QTime(22, 0));
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  file.close();
  const timeval times[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
  ASSERT_EQ(::utimes(QFile::encodeName(dir.filePath("a folder")).constData(), times), 0);
  LoadedFolders loaded;
  bool fitted = false;
  std::vector<std::vector<std::string>> shown;
  ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", dir.path().toStdString(), ""}, [&](QFileDialog& dialog) {
    QTreeView& view = DetailView(dialog);
    const auto fit = [&] { return ColumnsFit(view) && !view.horizontalScrollBar()->isVisible(); };
    // Fitted once the folder is listed; until then the columns are Qt's.
    for (QDeadlineTimer deadline(5000); !fit() && !deadline.hasExpired();) QTest::qWait(10);
    fitted = fit();
    for (const QModelIndex& row : ShownRows(dialog, loaded)) {
      std::vector<std::string> columns;
      for (int column = 0; column < 4; ++column)
        columns.push_back(row.siblingAtColumn(column).data().toString().toStdString());
      shown.push_back(columns);
    }
  });
  QLocale::setDefault(given);
  EXPECT_TRUE(fitted) << "a column cuts its text";
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                       {"a folder", "", "フォルダー", "2026/12/25 22:00"},
                       {"a picture with a long name.bmp", "225.05 KiB", "Windows BMP 画像", "2026/12/25 22:00"}}));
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

// Every file of the folder is listed, a name that is not UTF-8 with U+FFFD
// for its bytes that are not, and choosing its row gives the file's bytes,
// also where two rows look alike.
struct ChosenRow {
  const char* name;
  std::string file;  // as bytes
  const char* shown;
  int alikeBefore;  // rows above it that show the same name
  bool byDoubleClick;
};

class RowsOfNamesNotUtf8Test : public OpenDialogTest, public ::testing::WithParamInterface<ChosenRow> {};

TEST_P(RowsOfNamesNotUtf8Test, AreListedAndChosenAsTheirBytes) {
  const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/names";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const pixmora_test::RemovedByBytes removed(folder);
  for (const std::string name :
       {"plain.bmp", "\xff\xfe.bmp", "\x93\xfa\x96\x7b.bmp", "a\xfe.bmp", "a\xff.bmp", "notes\xff.txt"}) {
    const std::string file = std::string(folder).append("/").append(name);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
  const auto chosen =
      ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", folder, ""}, [&](QFileDialog& dialog) {
        EXPECT_EQ(Listed(dialog, loaded), QStringList({"a\uFFFD.bmp", "a\uFFFD.bmp", "plain.bmp", "\uFFFD\uFFFD.bmp",
                                                       "\uFFFD\uFFFD\uFFFD{.bmp"}));
        QTreeView& view = DetailView(dialog);
        QModelIndex row;
        int alike = 0;
        for (const QModelIndex& shown : ShownRows(dialog, loaded))
          if (shown.data().toString() == QString::fromUtf8(GetParam().shown) && alike++ == GetParam().alikeBefore)
            row = shown;
        ASSERT_TRUE(row.isValid());
        view.scrollTo(row);
        const QPoint at = view.visualRect(row).center();
        if (GetParam().byDoubleClick) {
          // A double click is two clicks and then the double click itself.
          QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
          QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
        } else {
          QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
          auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
          ASSERT_NE(name, nullptr);
          EXPECT_EQ(name->text(), QString::fromUtf8(GetParam().shown));
          QTest::keyClick(name, Qt::Key_Return);
        }
      });
  EXPECT_EQ(chosen, folder + "/" + GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowsOfNamesNotUtf8Test,
                         ::testing::Values(ChosenRow{"BytesFFFE", "\xff\xfe.bmp", "\uFFFD\uFFFD.bmp", 0, false},
                                           ChosenRow{"ShiftJis", "\x93\xfa\x96\x7b.bmp", "\uFFFD\uFFFD\uFFFD{.bmp", 0,
                                                     true},
                                           ChosenRow{"FirstOfTwoAlike", "a\xfe.bmp", "a\uFFFD.bmp", 0, false},
                                           ChosenRow{"SecondOfTwoAlike", "a\xff.bmp", "a\uFFFD.bmp", 1, true},
                                           ChosenRow{"Utf8", "plain.bmp", "plain.bmp", 0, true}),
                         [](const ::testing::TestParamInfo<ChosenRow>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(Folders, NamesNotUtf8Test,
                         ::testing::Values(AlikeRow{"OneByteName", {"a\xfe.bmp", "b.bmp"}, "a\xfe.bmp"},
                                           AlikeRow{"TwoNamesShownAlike", {"a\xfe.bmp", "a\xff.bmp"}, std::nullopt},
                                           AlikeRow{"AByteNameAndARealReplacementCharacter",
                                                    {"a\xfe.bmp", "a\xef\xbf\xbd.bmp"},
                                                    std::nullopt}),
                         [](const ::testing::TestParamInfo<AlikeRow>& row) { return std::string(row.param.name); });

}  // namespace
