// The file list the preview pages through: which entries of a folder it
// lists, in which order, and the folders it refuses.
#include "platform/controls/file_list_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/runtime/errors.h"
#include "preview/preview_fixture.h"

namespace {

using namespace pixmora_test;

std::vector<std::string> Names(const forms::FileListBox& list) {
  std::vector<std::string> names;
  for (forms::Long i = 0; i < list.ListCountLong(); ++i) names.push_back(list.List(i));
  return names;
}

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
  QFile::link(dir.filePath("target.dat"), dir.filePath("link.bmp"));
  QFile::link(dir.filePath("folder.bmp"), dir.filePath("linked-folder.bmp"));
  QFile::link(dir.filePath("nowhere.dat"), dir.filePath("broken.bmp"));
  ASSERT_EQ(mkfifo(dir.filePath("pipe.bmp").toLocal8Bit().constData(), 0600), 0);

  EXPECT_EQ(List("*.bmp"), (std::vector<std::string>{"cat.BMP", "dog.bmp", "Eel.Bmp", "link.bmp"}));
}

TEST_F(FileListBoxTest, OrdersNamesNaturallyIgnoringLetterCase) {
  for (const char* name : {"file10.bmp", "File2.bmp", "file1.bmp", "b.bmp", "A.bmp", "a2b.bmp", "a10b.bmp", "z.bmp"})
    Touch(name);
  EXPECT_EQ(List("*.bmp"), (std::vector<std::string>{"A.bmp", "a2b.bmp", "a10b.bmp", "b.bmp", "file1.bmp", "File2.bmp",
                                                     "file10.bmp", "z.bmp"}));
}

TEST_F(FileListBoxTest, RefusesFoldersItCannotList) {
  const QString work = dir.filePath("work");
  QDir().mkpath(work + "/ERROR");
  WriteText(work + "/ERROR/a.bmp", "x");
  WriteText(work + "/plain.bmp", "x");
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
    UnprivilegedFileAccess ordinaryUser(dir);
    EXPECT_EQ(ErrorOfPath(list, Folder() + "locked/"), forms::kErrPermissionDenied);
  }
  QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QDir::setCurrent(old);
  list.Pattern("*.bmp");
  list.Refresh();
  EXPECT_EQ(list.Path(), "");
  EXPECT_EQ(list.ListCountLong(), 0) << "no folder set, nothing listed";
}

}  // namespace
