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
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <algorithm>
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

// What the dialog says on stderr of the parts of Qt's dialog it could not
// reach, while one lives; everything else it passes on to stderr.
class SaidOfParts {
 public:
  SaidOfParts() {
    said().clear();
    previous() = qInstallMessageHandler(&SaidOfParts::Note);
  }
  ~SaidOfParts() { qInstallMessageHandler(previous()); }
  SaidOfParts(const SaidOfParts&) = delete;
  SaidOfParts& operator=(const SaidOfParts&) = delete;
  static QStringList& said() {
    static QStringList lines;
    return lines;
  }

 private:
  static QtMessageHandler& previous() {
    static QtMessageHandler handler = nullptr;
    return handler;
  }
  static void Note(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("pixmora: the open dialog: "))
      said() << message;
    else if (previous())
      previous()(type, context, message);
  }
};

// Shows the dialog and hands it to `drive` once it is up. Whatever `drive`
// leaves open is cancelled, so a failed check never leaves a modal dialog
// waiting for a hand that never comes. With Qt's own names every part the
// dialog reaches by name must be there: a Qt release that renames one fails
// here, whatever the test.
std::optional<std::string> ShowAndDrive(const forms::OpenDialogRequest& request,
                                        const std::function<void(QFileDialog&)>& drive,
                                        const forms::OpenDialogNames& names = {}, QStringList* said = nullptr) {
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
  const SaidOfParts listening;
  auto chosen = forms::ShowOpenDialog(request, names);
  EXPECT_TRUE(driven) << "the dialog never showed";
  if (said)
    *said = SaidOfParts::said();
  else
    EXPECT_EQ(SaidOfParts::said(), QStringList()) << "a part of Qt's dialog was not where the dialog looks for it";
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

// Whether every column from `first` on is as wide as its content asks (the
// view's own measure, icons and margins included), once there is content.
bool ColumnsFit(QTreeView& view, int first) {
  if (view.model()->rowCount(view.rootIndex()) == 0) return false;
  const QAbstractItemView& asItemView = view;  // where the measure is public
  for (int column = first; column < view.header()->count(); ++column)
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

// What the detail view shows in its folder, column by column, once the
// columns from `first` on fit it with no scroll bar to reach one; nothing
// when they do not within a few seconds. Under PIXMORA_SCREENSHOTS the screen as it is then
// is kept there, for a person to look at, as `name`.png.
std::vector<std::vector<std::string>> ShownWhenFitted(QFileDialog& dialog, const LoadedFolders& loaded,
                                                      const QString& name, int first) {
  QTreeView& view = DetailView(dialog);
  const auto fit = [&] { return ColumnsFit(view, first) && !view.horizontalScrollBar()->isVisible(); };
  for (QDeadlineTimer deadline(5000); !fit() && !deadline.hasExpired();) QTest::qWait(10);
  if (const QString folder = qEnvironmentVariable("PIXMORA_SCREENSHOTS"); !folder.isEmpty()) {
    QDir().mkpath(folder);
    dialog.screen()->grabWindow(0).save(QDir(folder).filePath(name + ".png"));
  }
  if (!fit()) {
    ADD_FAILURE() << "a column cuts its text in " << dialog.directory().absolutePath().toStdString();
    return {};
  }
  std::vector<std::vector<std::string>> shown;
  for (const QModelIndex& row : ShownRows(dialog, loaded)) {
    std::vector<std::string> columns;
    for (int column = 0; column < 4; ++column)
      columns.push_back(row.siblingAtColumn(column).data().toString().toStdString());
    shown.push_back(columns);
  }
  std::sort(shown.begin(), shown.end());  // Qt sorts a moment after it lists
  return shown;
}

// The detail view in the program's Japanese whatever the user's locale
// (these tests run again on a real screen under a C and a Japanese locale,
// at 1x and 2x): types, sizes and dates as the Japanese locale gives them,
// and every column wide enough for what the folder shows in it, with no
// scroll bar to reach one. The start folder holds folders alone, and the
// dialog is made wide enough for all its columns; the folder entered next
// holds pictures, whose sizes, types and dates the columns fit afresh in the
// same width, the names giving way where they must.
TEST(OpenDialogColumns, ShowJapaneseAndFitEachFolderShown) {
  // As the program does at start-up.
  const QLocale given;
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  QTranslator japanese;
  if (japanese.load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&japanese);
  QTemporaryDir dir;
  const QDateTime modified(QDate(2026, 12, 25), QTime(22, 0));
  const timeval times[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
  for (const char* folder : {"a folder", "pictures"}) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
  }
  for (const char* name : {"pictures/a picture with a long name.bmp", "pictures/another.bmp"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.resize(225 * 1024 + 50);
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  for (const char* folder : {"a folder", "pictures"})
    ASSERT_EQ(::utimes(QFile::encodeName(dir.filePath(folder)).constData(), times), 0);
  const QString shot =
      QString("open_dialog_%1_%2x_").arg(QLocale::system().name(), qEnvironmentVariable("QT_SCALE_FACTOR", "1"));
  LoadedFolders loaded;
  std::vector<std::vector<std::string>> first;
  std::vector<std::vector<std::string>> entered;
  ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", dir.path().toStdString(), ""}, [&](QFileDialog& dialog) {
    first = ShownWhenFitted(dialog, loaded, shot + "start", 0);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("pictures");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(dialog.directory().absolutePath(), dir.filePath("pictures"));
    entered = ShownWhenFitted(dialog, loaded, shot + "pictures", 1);
  });
  QApplication::removeTranslator(&japanese);
  QLocale::setDefault(given);
  EXPECT_EQ(first, (std::vector<std::vector<std::string>>{{"a folder", "", "フォルダー", "2026/12/25 22:00"},
                                                          {"pictures", "", "フォルダー", "2026/12/25 22:00"}}));
  EXPECT_EQ(entered, (std::vector<std::vector<std::string>>{
                         {"a picture with a long name.bmp", "225.05 KiB", "Windows BMP 画像", "2026/12/25 22:00"},
                         {"another.bmp", "225.05 KiB", "Windows BMP 画像", "2026/12/25 22:00"}}));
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
// for its bytes that are not, and each row opens its own file, also where
// other rows look the same (a real U+FFFD among them); a name typed over the
// chosen row is the name typed.
enum class Choose { kClickAndReturn, kDoubleClick, kReturnOnTheView, kClickThenType };

struct ChosenRow {
  const char* name;
  const char* shown;
  int alikeBefore;  // rows above it that show the same name
  Choose how;
  std::string file;     // what opens, as bytes
  const char* typed{};  // for kClickThenType
};

// The folder of the rows' tests: names that are UTF-8, names that are not,
// and names that show alike.
const std::vector<std::string> kRowsFolder = {"plain.bmp", "\xff\xfe.bmp", "\x93\xfa\x96\x7b.bmp", "a\xef\xbf\xbd.bmp",
                                              "a\xfe.bmp", "a\xff.bmp",    "notes\xff.txt"};

// Makes `folder` with `names` in it, as bytes.
void MakeFolder(const std::string& folder, const std::vector<std::string>& names) {
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  for (const std::string& name : names) {
    const std::string file = std::string(folder).append("/").append(name);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
  }
}

// The row of the detail view that shows `shown` with `alikeBefore` rows
// showing the same above it, scrolled into view.
QModelIndex RowShowing(QFileDialog& dialog, const LoadedFolders& loaded, const QString& shown, int alikeBefore) {
  QModelIndex row;
  int alike = 0;
  for (const QModelIndex& candidate : ShownRows(dialog, loaded))
    if (candidate.data().toString() == shown && alike++ == alikeBefore) row = candidate;
  if (row.isValid()) DetailView(dialog).scrollTo(row);
  return row;
}

// Chooses `row` of the detail view as a person would.
void ChooseRow(QFileDialog& dialog, const QModelIndex& row, Choose how, const char* typed) {
  QTreeView& view = DetailView(dialog);
  const QPoint at = view.visualRect(row).center();
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
  switch (how) {
    case Choose::kDoubleClick:
      // A double click is two clicks and then the double click itself.
      QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at);
      break;
    case Choose::kReturnOnTheView:
      QTest::keyClick(&view, Qt::Key_Return);
      break;
    case Choose::kClickAndReturn:
      EXPECT_EQ(name->text(), row.data().toString()) << "the name box does not show the chosen row";
      QTest::keyClick(name, Qt::Key_Return);
      break;
    case Choose::kClickThenType:
      name->setFocus();
      name->selectAll();
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
      break;
  }
}

class RowsOfNamesNotUtf8Test : public OpenDialogTest, public ::testing::WithParamInterface<ChosenRow> {};

TEST_P(RowsOfNamesNotUtf8Test, OpenTheirOwnFile) {
  const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/names";
  const pixmora_test::RemovedByBytes removed(folder);
  MakeFolder(folder, kRowsFolder);
  const auto chosen =
      ShowAndDrive({"フォルダ選択", "ビットマップファイル|*.bmp", folder, ""}, [&](QFileDialog& dialog) {
        EXPECT_EQ(Listed(dialog, loaded), QStringList({"a\uFFFD.bmp", "a\uFFFD.bmp", "a\uFFFD.bmp", "plain.bmp",
                                                       "\uFFFD\uFFFD.bmp", "\uFFFD\uFFFD\uFFFD{.bmp"}));
        const QModelIndex row = RowShowing(dialog, loaded, QString::fromUtf8(GetParam().shown), GetParam().alikeBefore);
        ASSERT_TRUE(row.isValid());
        ChooseRow(dialog, row, GetParam().how, GetParam().typed);
      });
  EXPECT_EQ(chosen, folder + "/" + GetParam().file);
}

// Qt's rows come first, so the real U+FFFD is the first of the three alike.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowsOfNamesNotUtf8Test,
    ::testing::Values(
        ChosenRow{"BytesFFFE", "\uFFFD\uFFFD.bmp", 0, Choose::kClickAndReturn, "\xff\xfe.bmp"},
        ChosenRow{"ShiftJis", "\uFFFD\uFFFD\uFFFD{.bmp", 0, Choose::kDoubleClick, "\x93\xfa\x96\x7b.bmp"},
        ChosenRow{"ShiftJisByReturnOnTheView", "\uFFFD\uFFFD\uFFFD{.bmp", 0, Choose::kReturnOnTheView,
                  "\x93\xfa\x96\x7b.bmp"},
        ChosenRow{"RealReplacementCharacter", "a\uFFFD.bmp", 0, Choose::kClickAndReturn, "a\xef\xbf\xbd.bmp"},
        ChosenRow{"RealReplacementCharacterByDoubleClick", "a\uFFFD.bmp", 0, Choose::kDoubleClick, "a\xef\xbf\xbd.bmp"},
        ChosenRow{"FirstOfTwoNotUtf8Alike", "a\uFFFD.bmp", 1, Choose::kClickAndReturn, "a\xfe.bmp"},
        ChosenRow{"SecondOfTwoNotUtf8Alike", "a\uFFFD.bmp", 2, Choose::kDoubleClick, "a\xff.bmp"},
        ChosenRow{"Utf8", "plain.bmp", 0, Choose::kDoubleClick, "plain.bmp"},
        ChosenRow{"AnotherNameTypedOverTheRow", "a\uFFFD.bmp", 1, Choose::kClickThenType, "plain.bmp", "plain.bmp"},
        ChosenRow{"ANewNameTypedOverTheRow", "\uFFFD\uFFFD.bmp", 0, Choose::kClickThenType, "new.bmp", "new.bmp"}),
    [](const ::testing::TestParamInfo<ChosenRow>& row) { return std::string(row.param.name); });

// Where Qt has renamed what the dialog reaches by name, the dialog says so
// and still opens each row's own file, by a double click and by Return.
class RenamedPartsTest : public OpenDialogTest, public ::testing::WithParamInterface<ChosenRow> {};

TEST_P(RenamedPartsTest, StillOpenEachRowsOwnFile) {
  const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/names";
  const pixmora_test::RemovedByBytes removed(folder);
  MakeFolder(folder, kRowsFolder);
  QStringList said;
  const auto chosen = ShowAndDrive(
      {"フォルダ選択", "ビットマップファイル|*.bmp", folder, ""},
      [&](QFileDialog& dialog) {
        const QModelIndex row = RowShowing(dialog, loaded, QString::fromUtf8(GetParam().shown), GetParam().alikeBefore);
        ASSERT_TRUE(row.isValid());
        ChooseRow(dialog, row, GetParam().how, GetParam().typed);
      },
      {"renamedList", "renamedTree", "renamedNameBox", "renamedSlot(QModelIndex)"}, &said);
  EXPECT_EQ(chosen, folder + "/" + GetParam().file);
  EXPECT_EQ(said.size(), 5) << said.join('\n').toStdString();  // two views, their two activations, the name box
}

INSTANTIATE_TEST_SUITE_P(Rows, RenamedPartsTest,
                         ::testing::Values(ChosenRow{"NotUtf8ByDoubleClick", "a\uFFFD.bmp", 2, Choose::kDoubleClick,
                                                     "a\xff.bmp"},
                                           ChosenRow{"NotUtf8ByReturnOnTheView", "\uFFFD\uFFFD.bmp", 0,
                                                     Choose::kReturnOnTheView, "\xff\xfe.bmp"},
                                           ChosenRow{"RealReplacementCharacterByDoubleClick", "a\uFFFD.bmp", 0,
                                                     Choose::kDoubleClick, "a\xef\xbf\xbd.bmp"}),
                         [](const ::testing::TestParamInfo<ChosenRow>& row) { return std::string(row.param.name); });

INSTANTIATE_TEST_SUITE_P(Folders, NamesNotUtf8Test,
                         ::testing::Values(AlikeRow{"OneByteName", {"a\xfe.bmp", "b.bmp"}, "a\xfe.bmp"},
                                           AlikeRow{"TwoNamesShownAlike", {"a\xfe.bmp", "a\xff.bmp"}, std::nullopt},
                                           AlikeRow{"AByteNameAndARealReplacementCharacter",
                                                    {"a\xfe.bmp", "a\xef\xbf\xbd.bmp"},
                                                    std::nullopt}),
                         [](const ::testing::TestParamInfo<AlikeRow>& row) { return std::string(row.param.name); });

}  // namespace
