// The file list the preview pages through: which entries of a folder it
// lists, in which order, and the folders it refuses.
#include "platform/controls/file_list_box.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "preview/preview_fixture.h"
#include "support/byte_names.h"

namespace {

using namespace pixmora_test;

// Fills temporary folders with awkward entries and checks what FileListBox makes of them: the
// names, their order, and the error for a folder it refuses. A listing goes through Path, Pattern
// and Refresh, and Names then copies the result out. ErrorOfPath turns a refusal into a number to
// compare, while WriteAtBytes and ReadAtBytes reach files by their raw names, past Qt's text
// conversion.
std::vector<std::string> Names(const forms::FileListBox& list) {
  std::vector<std::string> names;
  for (forms::Long i = 0; i < list.ListCountLong(); ++i) names.push_back(list.List(i));
  return names;
}

// Returns 0 when the folder is accepted. Only forms::Error becomes a number; another exception
// would escape and fail the test.
int ErrorOfPath(forms::FileListBox& list, const std::string& folder) {
  try {
    list.Path(folder);
    return 0;
  } catch (const forms::Error& e) {
    return e.Number();
  }
}

class FileListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  std::string Folder() const { return dir.path().toStdString() + "/"; }
  void Touch(const QString& name) { WriteText(dir.filePath(name), "x"); }
  std::vector<std::string> List(const std::string& pattern) {
    forms::FileListBox list;
    list.Path(Folder());
    list.Pattern(pattern);
    list.Refresh();
    return Names(list);
  }
  QTemporaryDir dir;
};

TEST_F(FileListBoxTest, ListsRegularFilesAndLinksToThemInAnyLetterCase) {
  for (const char* name :
       {"cat.BMP", "dog.bmp", "Eel.Bmp", ".hidden.bmp", "notes.txt", "bmp", "x.bmp.txt", "y.bmpx", "target.dat"})
    Touch(name);
  QDir(dir.path()).mkdir("folder.bmp");
  // The link's own name must match the pattern, while its target decides whether it counts as a
  // regular file: target.dat does not end in .bmp, yet link.bmp is listed.
  QFile::link(dir.filePath("target.dat"), dir.filePath("link.bmp"));
  QFile::link(dir.filePath("folder.bmp"), dir.filePath("linked-folder.bmp"));
  QFile::link(dir.filePath("nowhere.dat"), dir.filePath("broken.bmp"));
  ASSERT_EQ(mkfifo(dir.filePath("pipe.bmp").toLocal8Bit().constData(), 0600), 0);

  // The pattern has to cover the whole name, which rules out x.bmp.txt and y.bmpx; .hidden.bmp
  // stays out although its ending fits.
  EXPECT_EQ(List("*.bmp"), (std::vector<std::string>{"cat.BMP", "dog.bmp", "Eel.Bmp", "link.bmp"}));
}

TEST_F(FileListBoxTest, OrdersNamesNaturallyIgnoringLetterCase) {
  for (const char* name : {"file10.bmp", "File2.bmp", "file1.bmp", "b.bmp", "A.bmp", "a2b.bmp", "a10b.bmp", "z.bmp"})
    Touch(name);
  // Runs of digits compare as numbers: a2b comes before a10b, where plain text order would put
  // a10b first. File2 falls between file1 and file10, so its capital does not count.
  EXPECT_EQ(List("*.bmp"), (std::vector<std::string>{"A.bmp", "a2b.bmp", "a10b.bmp", "b.bmp", "file1.bmp", "File2.bmp",
                                                     "file10.bmp", "z.bmp"}));
}

// Writes `text` to the file the bytes of `path` name.
void WriteAtBytes(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

std::string ReadAtBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A name is the folder's bytes, which need not be UTF-8: a\xFF.bmp and the
// a\uFFFD.bmp that Qt's text would make of it are two names, and each opens
// its own file.
TEST_F(FileListBoxTest, NamesThatAreNotUtf8AreTheirBytes) {
  const RemovedByBytes removed(Folder());
  WriteAtBytes(Folder() + "a\xff.bmp", "the one named by a byte");
  WriteAtBytes(Folder() + "a\xef\xbf\xbd.bmp", "the one named U+FFFD");
  WriteAtBytes(Folder() + "b\xe9\xe9.bmp", "another");
  const std::vector<std::string> names = List("*.bmp");
  // The two names starting with a come out with 0xEF before 0xFF. As Qt text both would read the
  // same and could not be told apart.
  ASSERT_EQ(names, (std::vector<std::string>{"a\xef\xbf\xbd.bmp", "a\xff.bmp", "b\xe9\xe9.bmp"}));
  EXPECT_EQ(ReadAtBytes(Folder() + names[0]), "the one named U+FFFD");
  EXPECT_EQ(ReadAtBytes(Folder() + names[1]), "the one named by a byte");
  EXPECT_EQ(ReadAtBytes(Folder() + names[2]), "another");

  // A folder named so is listed too.
  ASSERT_EQ(::mkdir((Folder() + "d\xfe").c_str(), 0755), 0);
  WriteAtBytes(Folder() + "d\xfe/x.bmp", "inside");
  forms::FileListBox list;
  list.Path(Folder() + "d\xfe/");
  list.Pattern("*.bmp");
  list.Refresh();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"x.bmp"}));
}

TEST_F(FileListBoxTest, RefusesFoldersItCannotList) {
  const QString work = dir.filePath("work");
  QDir().mkpath(work + "/ERROR");
  // A real folder named ERROR, with a bitmap in it, inside the working folder: a relative lookup
  // would find it and the refusal would not happen.
  WriteText(work + "/ERROR/a.bmp", "x");
  WriteText(work + "/plain.bmp", "x");
  // The working folder belongs to the whole process, so it has to be put back for tests that run
  // later.
  const QString old = QDir::currentPath();
  QDir::setCurrent(work);
  QDir().mkpath(dir.filePath("locked"));

  forms::FileListBox list;
  EXPECT_EQ(ErrorOfPath(list, "ERROR"), forms::kErrPathNotFound) << "never the working folder's ERROR";
  EXPECT_EQ(ErrorOfPath(list, "ERROR/"), forms::kErrPathNotFound);
  EXPECT_EQ(ErrorOfPath(list, ""), forms::kErrPathNotFound);
  EXPECT_EQ(ErrorOfPath(list, "./"), forms::kErrPathNotFound);
  EXPECT_EQ(ErrorOfPath(list, Folder() + "gone/"), forms::kErrPathNotFound);
  EXPECT_EQ(ErrorOfPath(list, work.toStdString() + "/plain.bmp"), forms::kErrPathNotFound);
  MakeUnreadable(Folder() + "locked");
  {
    // Root can read a folder whatever its mode bits say, so the refusal only shows with an
    // ordinary user's rights. The braces limit them to this one check.
    UnprivilegedFileAccess ordinaryUser(dir);
    EXPECT_EQ(ErrorOfPath(list, Folder() + "locked/"), forms::kErrPermissionDenied);
  }
  // Made accessible again so that the temporary folder can be cleared away when the test ends.
  QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir::setCurrent(old);
  list.Pattern("*.bmp");
  list.Refresh();
  // The same list went through each refusal above, so this also shows that a refused path is not
  // kept.
  EXPECT_EQ(list.Path(), "");
  EXPECT_EQ(list.ListCountLong(), 0) << "no folder set, nothing listed";
}

}  // namespace
