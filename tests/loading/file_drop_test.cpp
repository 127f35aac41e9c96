// Dropping on either view: the name test, both loads, one message at most,
// and no trace in the folder bookkeeping or on the dropped file.
#include <cstdio>

#include <QCryptographicHash>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "loading/form1_fixture.h"
#include "support/arrived_mime_data.h"
#include "support/byte_names.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

enum class View { Picture1, Image1 };

struct Row {
  const char* name;
  QStringList files;  // dropped as file: URLs below the test folder, in this order
  bool shown;         // the first file's picture (9 x 4) replaces what the views showed
  int messages;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }
void PrintTo(View view, std::ostream* os) { *os << (view == View::Picture1 ? "Picture1" : "Image1"); }

// What the test folder holds: good bitmaps (9 x 4) under several names, and the rest.
void MakeFiles(const QString& dir) {
  for (const char* name : {"cat.bmp", "CAT.BMP", "Cat.Bmp", ".bmp", "a.bmp", "photo.jpg", "photo.bmp.txt"})
    WriteBmp24(dir + "/" + name, 9, 4);
  WriteText(dir + "/broken.bmp", "BM\x10\0\0\0 not really");
  QDir(dir).mkdir("x.bmp");
}

QByteArray Fingerprint(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "absent";
  return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) + "@" +
         QByteArray::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
}

class DropTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    MakeFiles(dir.path());
    WriteBmp24(QPath("before.bmp"), 2, 3);
    LoadMainWindow();
    // Something to keep: what an earlier open showed and remembered.
    modal.openAnswers.push_back(Path("before.bmp"));
    Form1.mnuOpen_Click();
    FolderPath = "/earlier/";
    settings::Write(settings::Folder, "/earlier/");
    ASSERT_EQ(Shown1(), Size(2, 3));
  }

  void Drop(QMimeData& mime, View view) {
    DropOn(view == View::Picture1 ? static_cast<forms::Control&>(Form1.Picture1) : Form1.Image1, mime);
  }
};

class FileDropTest : public DropTest, public ::testing::WithParamInterface<std::tuple<Row, View>> {};

TEST_P(FileDropTest, ShowsOnlyABitmapNamedAsOne) {
  const auto& [row, view] = GetParam();
  QList<QUrl> urls;
  std::vector<QByteArray> before;
  for (const QString& f : row.files) {
    urls << QUrl::fromLocalFile(QPath(f));
    before.push_back(Fingerprint(QPath(f)));
  }
  QMimeData mime;
  mime.setUrls(urls);
  Drop(mime, view);

  const Size expected = row.shown ? Size(9, 4) : Size(2, 3);
  EXPECT_EQ(Shown1(), expected);
  EXPECT_EQ(ShownImage(), expected);
  ASSERT_EQ(static_cast<int>(modal.messages.size()), row.messages);
  for (const auto& m : modal.messages) {
    EXPECT_EQ(m.prompt, "BMPファイルではありません");
    EXPECT_EQ(m.buttons, forms::vbCritical + forms::vbOKOnly);
    EXPECT_EQ(m.title, "Pixmora");
  }
  EXPECT_EQ(FolderPath, "/earlier/");
  EXPECT_EQ(settings::Read(settings::Folder), "/earlier/");
  EXPECT_FALSE(Form2.IsLoaded());
  for (int i = 0; i < row.files.size(); ++i) EXPECT_EQ(Fingerprint(QPath(row.files[i])), before[i]) << "left as it was";
}

const Row kRows[] = {
    {"LowerCaseName", {"cat.bmp"}, true, 0},
    {"UpperCaseName", {"CAT.BMP"}, true, 0},
    {"MixedCaseName", {"Cat.Bmp"}, true, 0},
    {"OtherExtension", {"photo.jpg"}, false, 1},
    {"BmpInsideTheName", {"photo.bmp.txt"}, false, 1},
    {"DotBmpAloneIsAFullPathLikeAnyOther", {".bmp"}, true, 0},
    {"FiveCharacterName", {"a.bmp"}, true, 0},
    {"OnlyTheFirstOfThreeCounts", {"photo.jpg", "cat.bmp", "a.bmp"}, false, 1},
    {"LaterFilesAreIgnored", {"cat.bmp", "photo.jpg", "broken.bmp"}, true, 0},
    {"DamagedBitmapOneMessage", {"broken.bmp"}, false, 1},
    {"FolderNamedAsABitmap", {"x.bmp"}, false, 1},
    {"FileThatIsGone", {"gone.bmp"}, false, 1},
};

INSTANTIATE_TEST_SUITE_P(Names, FileDropTest,
                         ::testing::Combine(::testing::ValuesIn(kRows),
                                            ::testing::Values(View::Picture1, View::Image1)),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) +
                                  (std::get<1>(row.param) == View::Picture1 ? "_OnPicture1" : "_OnImage1");
                         });

// Drops without a file list: nothing at all happens.
class NonFileDropTest : public DropTest {};

TEST_F(NonFileDropTest, TextAndRemoteUrlsAreIgnored) {
  QMimeData text;
  text.setText(QPath("cat.bmp"));
  Drop(text, View::Image1);
  QMimeData remote;
  remote.setUrls({QUrl("https://example.com/cat.bmp")});
  Drop(remote, View::Picture1);
  EXPECT_EQ(Shown1(), Size(2, 3));
  EXPECT_EQ(ShownImage(), Size(2, 3));
  EXPECT_TRUE(modal.messages.empty());
}

// A file named by bytes that are not UTF-8: written under a name of text,
// then renamed.
void WriteBmp24AtBytes(const QString& dir, const std::string& name, int width, int height) {
  const QString made = dir + "/made.bmp";
  WriteBmp24(made, width, height);
  ASSERT_EQ(::rename(QFile::encodeName(made).constData(), (QFile::encodeName(dir).toStdString() + "/" + name).c_str()),
            0);
}

// file: URLs as other programs write them. $DIR is the test folder ("/tmp/x"),
// $HOSTED the same without its first slash, so that "file://$HOSTED" puts
// the folder's first part where a URL names the machine.
struct UrlRow {
  const char* name;
  const char* url;
  Size shown;  // (2, 3): what the views showed before
  int messages;
};

void PrintTo(const UrlRow& row, std::ostream* os) { *os << row.name; }

class UrlFolderTest : public DropTest {
 protected:
  void SetUp() override {
    DropTest::SetUp();
    // Names that are not UTF-8, and beside them the names Qt would make of
    // them: each undecodable byte a U+FFFD. \x8E\xCA is a name in Shift-JIS.
    WriteBmp24AtBytes(dir.path(), "a\xfe.bmp", 6, 5);
    WriteBmp24(QPath("a\uFFFD.bmp"), 7, 7);
    WriteBmp24AtBytes(dir.path(), "\xff\xfe.bmp", 4, 6);
    WriteBmp24AtBytes(dir.path(), "\x8e\xca.bmp", 5, 2);
    WriteBmp24(QPath("\uFFFD\uFFFD.bmp"), 8, 3);
    // secret.bmp cut at a zero byte.
    WriteBmp24(QPath("secret"), 8, 8);
    WriteBmp24(QPath("写.bmp"), 3, 3);
    before = QDir::currentPath();
    QDir::setCurrent(dir.path());  // where a relative name would be looked for
  }
  void TearDown() override {
    QDir::setCurrent(before);
    DropTest::TearDown();
    RemoveByBytes(QFile::encodeName(dir.path()).toStdString());
  }
  QString before;
};

class UrlDropTest : public UrlFolderTest, public ::testing::WithParamInterface<UrlRow> {};

TEST_P(UrlDropTest, TakesTheFileTheUrlNamesOnThisMachineOnly) {
  QString url = QString::fromUtf8(GetParam().url);
  url.replace("$DIR", dir.path()).replace("$HOSTED", dir.path().mid(1));
  QMimeData mime;
  mime.setUrls({QUrl(url)});
  Drop(mime, View::Image1);
  EXPECT_EQ(Shown1(), GetParam().shown) << url.toStdString();
  EXPECT_EQ(ShownImage(), GetParam().shown);
  EXPECT_EQ(static_cast<int>(modal.messages.size()), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlDropTest,
    ::testing::Values(UrlRow{"EscapedByteNamesThatFile", "file://$DIR/a%FE.bmp", Size(6, 5), 0},
                      UrlRow{"EscapedUtf8NamesThatFile", "file://$DIR/%E5%86%99.bmp", Size(3, 3), 0},
                      UrlRow{"ZeroByteRefusesTheDrop", "file://$DIR/secret%00.bmp", Size(2, 3), 1},
                      UrlRow{"LocalhostIsThisMachine", "file://localhost$DIR/cat.bmp", Size(9, 4), 0},
                      UrlRow{"LocalhostInCapitals", "file://LOCALHOST$DIR/cat.bmp", Size(9, 4), 0},
                      UrlRow{"NoAuthorityAtAll", "file:$DIR/cat.bmp", Size(9, 4), 0},
                      UrlRow{"OtherHostIsNotThisMachine", "file://$HOSTED/cat.bmp", Size(2, 3), 0},
                      UrlRow{"RelativeUrlIsNoFileList", "file:cat.bmp", Size(2, 3), 0}),
    [](const ::testing::TestParamInfo<UrlRow>& row) { return std::string(row.param.name); });

// A list that holds a name's bytes raw, where the list should have escaped
// them: dropped as it came and as it should have come, each opens the file
// of those bytes.
class RawListDropTest : public UrlFolderTest, public ::testing::WithParamInterface<UrlRow> {};

TEST_P(RawListDropTest, TakesRawBytesAsThePathsBytesAsEscapedOnes) {
  QByteArray list(GetParam().url);
  const QByteArray folder = QFile::encodeName(dir.path());
  list.replace("$DIR", folder).replace("$HOSTED", folder.mid(1));
  QList<QUrl> escaped;
  for (const QByteArray& line : list.split('\n'))
    if (!line.trimmed().isEmpty()) escaped << QUrl::fromEncoded(line.trimmed().toPercentEncoding(":/"));
  for (const bool raw : {true, false}) {
    const forms::Picture shownBefore = forms::LoadPicture(Path("before.bmp"));
    Form1.Picture1.SetPicture(shownBefore);
    Form1.Image1.SetPicture(shownBefore);
    modal.messages.clear();
    ArrivedMimeData arrived(list);
    QMimeData made;
    made.setUrls(escaped);
    Drop(raw ? static_cast<QMimeData&>(arrived) : made, View::Picture1);
    const char* form = raw ? "as it came" : "escaped";
    EXPECT_EQ(Shown1(), GetParam().shown) << form;
    EXPECT_EQ(ShownImage(), GetParam().shown) << form;
    EXPECT_EQ(static_cast<int>(modal.messages.size()), GetParam().messages) << form;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RawListDropTest,
    ::testing::Values(UrlRow{"BytesThatAreNotUtf8", "file://$DIR/\xff\xfe.bmp", Size(4, 6), 0},
                      UrlRow{"ShiftJisName", "file://$DIR/\x8e\xca.bmp", Size(5, 2), 0},
                      UrlRow{"Utf8Name", "file://$DIR/写.bmp", Size(3, 3), 0},
                      UrlRow{"LocalhostWithRawBytes", "file://localhost$DIR/a\xfe.bmp", Size(6, 5), 0},
                      UrlRow{"OtherHostWithRawBytesIsNotThisMachine", "file://$HOSTED/a\xfe.bmp", Size(2, 3), 0},
                      UrlRow{"FirstOfALineEndedList", "file://$DIR/a\xfe.bmp\r\nfile://$DIR/cat.bmp\r\n", Size(6, 5),
                             0}),
    [](const ::testing::TestParamInfo<UrlRow>& row) { return std::string(row.param.name); });

// Names the file manager never sends (it sends full paths), but a file list
// can hold: four characters are refused before the extension test.
TEST_F(NonFileDropTest, FourCharacterNameIsRefusedFiveIsTested) {
  struct InFolder {
    QString before = QDir::currentPath();
    ~InFolder() { QDir::setCurrent(before); }
  } restore;
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  forms::Long effect = 1;
  auto four = forms::DataObject::OfFiles({".bmp"});
  Form1.Picture1_OLEDragDrop(four, effect, 0, 0, 0, 0);
  EXPECT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(Shown1(), Size(2, 3));
  auto five = forms::DataObject::OfFiles({"a.bmp"});
  Form1.Image1_OLEDragDrop(five, effect, 0, 0, 0, 0);
  EXPECT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(Shown1(), Size(9, 4));
  EXPECT_EQ(ShownImage(), Size(9, 4));
}

// A file manager offers copy, move and link, and proposes the move on a
// Shift-drag: a source told its file was moved deletes it.
TEST_F(DropTest, TakesACopyEvenWhenAMoveIsProposedAndRefusesAMoveOnly) {
  QWidget* target = forms::testing::NativeWidget(Form1.Image1);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QPath("cat.bmp"))});

  QDragEnterEvent moveOnly(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &moveOnly);
  EXPECT_FALSE(moveOnly.isAccepted());

  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(QPoint(5, 5), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(enter.proposedAction(), Qt::MoveAction);
  QApplication::sendEvent(target, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDropEvent drop(QPointF(5, 5), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(target, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(ShownImage(), Size(9, 4));
}

}  // namespace
