// The store against other processes: a writer killed at any moment leaves
// the old file or the new one, and two instances writing at once lose
// neither's last word.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <string>

#include "platform/system/settings_store.h"
#include "settings/viewer_settings.h"
#include "support/child_test.h"
#include "support/store_folder.h"

namespace settings = pixmora::settings;
using pixmora_test::FileBytes;
using pixmora_test::SettingsFileIn;

namespace {

constexpr int kRivalWrites = 150;

// Large values keep each write busy long enough for kills to land inside it.
std::string KilledWriterValue(int which) { return std::string(256 * 1024, which ? 'b' : 'a') + "/"; }

std::string Role() { return qEnvironmentVariable("PIXMORA_TEST_WRITER_ROLE").toStdString(); }

CHILD_TEST(StoreChild, WritesUntilKilled) {
  pixmora_test::UseSettingsFolder(pixmora_test::ChildFolder());
  for (int i = 1;; ++i) settings::Write(settings::Folder, KilledWriterValue(i % 2));
}

CHILD_TEST(StoreChild, WritesItsOwnKeyAndTheSharedOne) {
  pixmora_test::UseSettingsFolder(pixmora_test::ChildFolder());
  const std::string role = Role();
  const settings::Key& own = role == "A" ? settings::Target : settings::Folder;
  for (int i = 0; i < kRivalWrites; ++i) {
    settings::Write(own, role + std::to_string(i));
    settings::Write(settings::Preview, role + std::to_string(i));
  }
}

// The store goes on reading a value it could not write; a copy under
// another name shows what the bytes on disk hold.
std::string ReadFromDisk(const QString& folder, const settings::Key& key) {
  QTemporaryDir copy;
  QDir().mkpath(copy.path() + "/Pixmora");
  QFile::copy(SettingsFileIn(folder), SettingsFileIn(copy.path()));
  pixmora_test::UseSettingsFolder(copy.path());
  return settings::Read({key.name, "<absent>"});
}

QByteArray FileAfterWriting(const std::string& value) {
  QTemporaryDir folder;
  pixmora_test::UseSettingsFolder(folder.path());
  settings::Write(settings::Folder, value);
  return FileBytes(SettingsFileIn(folder.path()));
}

// The seed of the moments the writer is killed at: PIXMORA_TEST_SEED when it
// is set, to choose the same moments again, else a new one each run.
quint32 KillSeed() {
  bool given = false;
  const quint32 seed = qEnvironmentVariable("PIXMORA_TEST_SEED").toUInt(&given);
  return given ? seed : QRandomGenerator::system()->generate();
}

TEST(StoreProcesses, WriterKilledAtRandomMomentsLeavesTheOldFileOrTheNew) {
  const quint32 seed = KillSeed();
  std::printf("kill moments from PIXMORA_TEST_SEED=%u\n", seed);
  SCOPED_TRACE("PIXMORA_TEST_SEED=" + std::to_string(seed));
  QRandomGenerator moments(seed);
  const QByteArray oldFile = FileAfterWriting(KilledWriterValue(0));
  const QByteArray newFile = FileAfterWriting(KilledWriterValue(1));
  QTemporaryDir folder;
  QTemporaryDir scratch;
  int sawNew = 0;
  for (int round = 0; round < 20; ++round) {
    pixmora_test::UseSettingsFolder(folder.path());
    settings::Write(settings::Folder, KilledWriterValue(0));
    QProcess child;
    // The killed child cannot remove its private home: keep it in ours.
    pixmora_test::StartChild(child, "StoreChild.WritesUntilKilled", folder.path(),
                             {.environment = {"TMPDIR=" + scratch.path()}});
    ASSERT_TRUE(child.waitForStarted());
    // Its first write is the new file: once that is there the child is in
    // its loop, however slowly a loaded machine started it.
    QDeadlineTimer firstWrite(60000);
    QByteArray now;
    while ((now = FileBytes(SettingsFileIn(folder.path()))) != newFile && !firstWrite.hasExpired()) {
      ASSERT_TRUE(now == oldFile) << "round " << round << ": " << now.size() << " bytes before the first write";
      QThread::msleep(2);
    }
    ASSERT_TRUE(now == newFile) << "round " << round << ": the writer never got a write done";
    QThread::msleep(moments.bounded(250));
    child.kill();  // SIGKILL: no chance to finish the write
    ASSERT_TRUE(child.waitForFinished());
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();

    now = FileBytes(SettingsFileIn(folder.path()));
    ASSERT_TRUE(now == oldFile || now == newFile) << "round " << round << ": " << now.size() << " bytes";
    sawNew += now == newFile;
  }
  EXPECT_GT(sawNew, 0) << "no kill landed after a whole write";

  // A lock left by a killed writer must not stop the next one.
  pixmora_test::UseSettingsFolder(folder.path());
  settings::Write(settings::Folder, "after/");
  EXPECT_EQ(ReadFromDisk(folder.path(), settings::Folder), "after/");
}

TEST(StoreProcesses, TwoInstancesWritingAtOnceKeepEveryKeyParseable) {
  QTemporaryDir folder;
  QProcess a, b;
  pixmora_test::StartChild(a, "StoreChild.WritesItsOwnKeyAndTheSharedOne", folder.path(),
                           {.environment = {"PIXMORA_TEST_WRITER_ROLE=A"}});
  pixmora_test::StartChild(b, "StoreChild.WritesItsOwnKeyAndTheSharedOne", folder.path(),
                           {.environment = {"PIXMORA_TEST_WRITER_ROLE=B"}});
  ASSERT_TRUE(a.waitForFinished(90000));
  ASSERT_TRUE(b.waitForFinished(90000));
  ASSERT_EQ(a.exitCode(), 0) << a.readAll().toStdString();
  ASSERT_EQ(b.exitCode(), 0) << b.readAll().toStdString();

  const std::string last = std::to_string(kRivalWrites - 1);
  EXPECT_EQ(ReadFromDisk(folder.path(), settings::Target), "A" + last);
  EXPECT_EQ(ReadFromDisk(folder.path(), settings::Folder), "B" + last);
  const std::string shared = ReadFromDisk(folder.path(), settings::Preview);
  EXPECT_TRUE(shared == "A" + last || shared == "B" + last) << shared;
}

}  // namespace
