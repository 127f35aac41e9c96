// A file dropped again after it changed in ways its stamps do not show: the
// later drop shows the file as it is then, while the two views of one drop
// still share one decode.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QThread>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "loading/form1_fixture.h"
#include "platform/pictures/native/picture_data.h"
#include "support/child_test.h"
#include "support/store_folder.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

// Red and blue alike, whichever order the bitmap writer puts them in.
constexpr unsigned kFirst = 0x306030, kSecond = 0xc0a0c0;

// What the system tells of a file: the same stamps twice are all a reader
// can go by.
using Stamps = std::array<long long, 7>;
Stamps StampsOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {static_cast<long long>(st.st_dev),
          static_cast<long long>(st.st_ino),
          st.st_size,
          st.st_mtim.tv_sec,
          st.st_mtim.tv_nsec,
          st.st_ctim.tv_sec,
          st.st_ctim.tv_nsec};
}

// The colour a view shows (every bitmap here is of one colour).
unsigned ColourOf(const forms::Picture& picture) {
  return picture.IsEmpty() ? 0 : picture.data()->image.pixel(0, 0) & 0xffffffu;
}

void DropFile(const QString& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  DropOn(Form1.Image1, mime);
}

// Drops `path`, which holds a bitmap of kFirst, lets `change` give it
// kSecond's bytes, and drops it again.
void ExpectEachDropShowsTheFileAsItIs(const QString& path, const std::function<void()>& change) {
  // Older than the coarse clock's tick that stamps changes, as a file a
  // user drops is: its two loads may share.
  QThread::msleep(30);
  DropFile(path);
  EXPECT_EQ(ColourOf(Form1.Image1.GetPicture()), kFirst);
  EXPECT_EQ(Form1.Picture1.GetPicture().data(), Form1.Image1.GetPicture().data()) << "one decode for both views";
  const Stamps before = StampsOf(path);
  change();
  ASSERT_EQ(StampsOf(path), before) << "the bytes changed, the stamps must not have";
  DropFile(path);
  EXPECT_EQ(ColourOf(Form1.Image1.GetPicture()), kSecond);
  EXPECT_EQ(ColourOf(Form1.Picture1.GetPicture()), kSecond);
}

class LaterDropTest : public Form1Test {
 protected:
  void SetUp() override {
    Form1Test::SetUp();
    LoadMainWindow();
  }
};

// A program that writes its pictures through a shared mapping: once the
// mapped pages are dirty, the system leaves the file's times as they were.
TEST_F(LaterDropTest, ShowsAFileChangedThroughASharedMapping) {
  const QString path = QPath("mapped.bmp"), other = QPath("other.bmp");
  WriteBmp24(other, 9, 4, kSecond);
  WriteBmp24(path, 9, 4, kFirst);
  const QByteArray first = FileBytes(path), second = FileBytes(other);
  ASSERT_EQ(first.size(), second.size());
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  void* map = ::mmap(nullptr, static_cast<std::size_t>(first.size()), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ASSERT_NE(map, MAP_FAILED);
  std::memcpy(map, first.constData(), static_cast<std::size_t>(first.size()));  // the pages are dirty from here on
  ExpectEachDropShowsTheFileAsItIs(
      path, [&] { std::memcpy(map, second.constData(), static_cast<std::size_t>(second.size())); });
  ::munmap(map, static_cast<std::size_t>(first.size()));
  ::close(fd);
}

// A filesystem that stamps changes in whole seconds (ext4 with 128-byte
// inodes, among others): a file rewritten at the same size within the
// second of its last change looks untouched. Mounted in a private mount
// namespace, in the child's folder.
CHILD_TEST(WholeSecondStampsChild, ShowsAFileRewrittenWithinTheSecond) {
  const QByteArray folder = QFile::encodeName(ChildFolder());
  ASSERT_EQ(std::system(("mkfs.ext4 -q -F -I 128 " + folder + "/disk.img 8M 2>/dev/null").constData()), 0);
  ASSERT_EQ(std::system(("mount -o loop " + folder + "/disk.img " + folder + "/mnt").constData()), 0);
  {
    ScriptedModal modal;
    Form1.Show();
    const QString path = ChildFolder() + "/mnt/p.bmp";
    WriteBmp24(path, 9, 4, kFirst);
    // Early in a second, so that the drop and the rewrite fall within it.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    QThread::msleep(1000 - now.tv_nsec / 1'000'000 + 20);
    WriteBmp24(path, 9, 4, kFirst);
    ExpectEachDropShowsTheFileAsItIs(path, [&] { WriteBmp24(path, 9, 4, kSecond); });
    EXPECT_TRUE(modal.messages.empty());
    forms::Unload(Form1);
  }
  EXPECT_EQ(std::system(("umount " + folder + "/mnt").constData()), 0);
}

TEST(WholeSecondStamps, ALaterDropShowsAFileRewrittenWithinTheSecond) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a filesystem takes root";
  if (!QFile::exists("/dev/loop-control")) GTEST_SKIP() << "no loop devices to mount a filesystem image on";
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir("mnt"));
  QProcess child;
  StartChild(child, "WholeSecondStampsChild.*", folder.path(), {.privateMounts = true, .environment = {}});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

}  // namespace
