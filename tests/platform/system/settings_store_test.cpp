// The settings store on real files: values come back exactly as written, and
// a file that is absent or not ours gives the defaults and is left alone.
#include "platform/system/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include "platform/system/internal/store_lock.h"
#include "settings/viewer_settings.h"
#include "support/store_folder.h"

namespace settings = pixmora::settings;
using pixmora_test::FileBytes;
using pixmora_test::SettingsFileIn;
using pixmora_test::WriteFileBytes;

namespace {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { pixmora_test::UseSettingsFolder(folder.path()); }
  QString File() const { return SettingsFileIn(folder.path()); }

  // The store goes on reading a value it could not write; a copy of the file
  // under another name shows what the bytes on disk hold.
  std::string ReadBackFromDisk(const settings::Key& key) {
    QTemporaryDir copy;
    QDir().mkpath(copy.path() + "/Pixmora");
    QFile::copy(File(), SettingsFileIn(copy.path()));
    pixmora_test::UseSettingsFolder(copy.path());
    std::string value = settings::Read(key);
    pixmora_test::UseSettingsFolder(folder.path());
    return value;
  }

  QTemporaryDir folder;
};

// What an earlier version read: QSettings over the same bytes, and text only.
std::string ReadAsEarlierVersions(const QByteArray& file, const settings::Key& key) {
  static int files = 0;
  QTemporaryDir dir;
  // A name of its own each time: QSettings keeps what it parsed by name.
  const QString path = dir.filePath(QString("earlier-%1.conf").arg(++files));
  WriteFileBytes(path, file);
  QSettings earlier(path, QSettings::IniFormat);
  (void)earlier.allKeys();
  if (earlier.status() == QSettings::FormatError) return key.defaultValue;
  const QVariant value = earlier.value(QString(settings::kSection) + "/" + key.name);
  return value.typeId() == QMetaType::QString ? value.toString().toStdString() : key.defaultValue;
}

// What an earlier version wrote for the value alone in a new file.
QByteArray WrittenByEarlierVersions(const std::string& value) {
  QTemporaryDir dir;
  const QString path = dir.filePath("earlier.conf");
  {
    QSettings earlier(path, QSettings::IniFormat);
    earlier.setValue(QString(settings::kSection) + "/" + settings::Folder.name, QString::fromStdString(value));
  }
  return FileBytes(path);
}

struct ValueRow {
  const char* name;
  std::string value;
};

class RoundTripTest : public StoreTest, public ::testing::WithParamInterface<ValueRow> {};

TEST_P(RoundTripTest, ComesBackExactlyFromTheFile) {
  const std::string& value = GetParam().value;
  settings::Write(settings::Folder, value);
  // Written as an earlier version wrote it, and read by one as it was meant.
  EXPECT_EQ(FileBytes(File()), WrittenByEarlierVersions(value));
  settings::Write(settings::Target, settings::kTargetPicture);  // a later write keeps the earlier key
  EXPECT_EQ(settings::Read(settings::Folder), value);
  EXPECT_EQ(ReadBackFromDisk(settings::Folder), value);
  EXPECT_EQ(ReadBackFromDisk(settings::Target), settings::kTargetPicture);
  EXPECT_EQ(ReadAsEarlierVersions(FileBytes(File()), settings::Folder), value);
  EXPECT_EQ(ReadAsEarlierVersions(FileBytes(File()), settings::Target), settings::kTargetPicture);
}

TEST_P(RoundTripTest, WhatEarlierVersionsWroteReadsTheSame) {
  const std::string& value = GetParam().value;
  const QByteArray written = WrittenByEarlierVersions(value);
  WriteFileBytes(File(), written);
  EXPECT_EQ(settings::Read(settings::Folder), value);
  settings::Write(settings::Target, settings::kTargetPicture);
  EXPECT_TRUE(FileBytes(File()).startsWith(written)) << "the earlier lines are kept as they were";
  EXPECT_EQ(settings::Read(settings::Folder), value);
}

INSTANTIATE_TEST_SUITE_P(
    AwkwardValues, RoundTripTest,
    ::testing::Values(ValueRow{"LetterCase", "iMAGE"}, ValueRow{"LeadingAndTrailingSpaces", "  Picture  "},
                      ValueRow{"Empty", ""}, ValueRow{"OnlySpaces", "   "}, ValueRow{"Slashes", "/home/user/pictures/"},
                      ValueRow{"Backslashes", "C:\\Users\\user\\Pictures\\"},
                      ValueRow{"UncPath", "\\\\server\\share\\"}, ValueRow{"EqualsSemicolonHash", "a=b;c#d"},
                      ValueRow{"LeadingSemicolon", "; not a comment"}, ValueRow{"LeadingHash", "# not a comment"},
                      ValueRow{"Quotes", "\"double\" 'single' \""},
                      ValueRow{"Japanese", "/home/user/写真/ﾌｫﾙﾀﾞ 日本語/"}, ValueRow{"Comma", "a,b"},
                      ValueRow{"CommaAndSpace", "one, two, three"}, ValueRow{"LeadingAt", "@home"},
                      ValueRow{"LooksLikeAStoredType", "@ByteArray(Picture)"}, ValueRow{"OnlyAt", "@"},
                      ValueRow{"LooksLikeASection", "[Setting]"}, ValueRow{"TabAndNewline", "a\tb\nc\r\nd"},
                      ValueRow{"Long", std::string(5000, 'x') + "/"}),
    [](const ::testing::TestParamInfo<ValueRow>& row) { return std::string(row.param.name); });

// A folder's path holds the bytes of its names, which need not be UTF-8
// (QSettings would have made each such byte U+FFFD, naming another folder).
TEST_F(StoreTest, FolderWhoseBytesAreNotUtf8ComesBackAsTheSameBytes) {
  const std::string folderBytes = "/home/user/caf\xe9/\xff\xfe/";
  settings::Write(settings::Folder, folderBytes);
  EXPECT_EQ(settings::Read(settings::Folder), folderBytes);
  EXPECT_EQ(ReadBackFromDisk(settings::Folder), folderBytes);
  EXPECT_EQ(FileBytes(File()), QByteArray("[Setting]\nFolder=") + folderBytes.c_str() + "\n");
}

// Values QSettings itself did not get back as they were: it drops a byte
// order mark where it starts reading plain text, and cannot hold bytes that
// are not UTF-8. Each is written so that it comes back exactly.
TEST_F(StoreTest, ValuesQSettingsWouldNotKeepComeBackExactly) {
  for (const std::string& value : {std::string("\xEF\xBB\xBF/mark/"),
                                   std::string("\t\xEF\xBB\xBF"
                                               "1"),
                                   std::string("/caf\xe6\x97\x1d\xa5/"), std::string("\xff\t\xfe\n")}) {
    settings::Write(settings::Folder, value);
    EXPECT_EQ(settings::Read(settings::Folder), value);
    EXPECT_EQ(ReadBackFromDisk(settings::Folder), value);
    if (QString::fromStdString(value).toStdString() == value) {
      EXPECT_EQ(ReadAsEarlierVersions(FileBytes(File()), settings::Folder), value);
    }
  }
}

TEST_F(StoreTest, AbsentFileGivesTheDefaultsAndReadingCreatesNothing) {
  EXPECT_EQ(settings::Read(settings::Target), "Image");
  EXPECT_EQ(settings::Read(settings::Preview), "Off");
  EXPECT_EQ(settings::Read(settings::Folder), "");
  EXPECT_FALSE(QFileInfo::exists(folder.path() + "/Pixmora"));
}

TEST_F(StoreTest, FileIsPerUserUnderTheApplicationNameInSectionSetting) {
  settings::Write(settings::Target, settings::kTargetPicture);
  EXPECT_EQ(FileBytes(File()), "[Setting]\nTarget=Picture\n");
}

struct DamageRow {
  const char* name;
  void (*damage)(const QString& file);
};

QByteArray EveryByte() {
  QByteArray bytes;
  for (int i = 0; i < 3 * 256; ++i) bytes.append(char(i * 7 % 256));
  return bytes;
}

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(DamagedFileTest, GivesTheDefaultsAndAWriteLeavesItAsItWas) {
  GetParam().damage(File());
  const QByteArray before = FileBytes(File());
  const bool wasFolder = QFileInfo(File()).isDir();

  EXPECT_EQ(settings::Read(settings::Target), "Image");
  EXPECT_EQ(settings::Read(settings::Preview), "Off");
  EXPECT_EQ(settings::Read(settings::Folder), "");
  settings::Write(settings::Target, settings::kTargetPicture);
  settings::Write(settings::Preview, settings::kPreviewOn);

  EXPECT_EQ(FileBytes(File()), before);
  EXPECT_EQ(QFileInfo(File()).isDir(), wasFolder);
  EXPECT_EQ(settings::Read(settings::Target), "Image");
}

INSTANTIATE_TEST_SUITE_P(
    NotOurs, DamagedFileTest,
    ::testing::Values(
        DamageRow{"GarbageBytes", [](const QString& f) { WriteFileBytes(f, EveryByte()); }},
        DamageRow{"GarbageAfterOurSection",
                  [](const QString& f) { WriteFileBytes(f, "[Setting]\nTarget=Picture\n" + EveryByte()); }},
        DamageRow{"UnclosedSectionHeader", [](const QString& f) { WriteFileBytes(f, "[Setting\nTarget=Picture\n"); }},
        DamageRow{"FolderWhereTheFileBelongs", [](const QString& f) { QDir().mkpath(f); }}),
    [](const ::testing::TestParamInfo<DamageRow>& row) { return std::string(row.param.name); });

// Files as earlier versions, or a user with an editor, may have left them:
// each key reads as QSettings read it.
struct CompatibleRow {
  const char* name;
  QByteArray file;
};

class ReadsAsEarlierVersionsTest : public StoreTest, public ::testing::WithParamInterface<CompatibleRow> {};

TEST_P(ReadsAsEarlierVersionsTest, EveryKeyReadsAsQSettingsReadIt) {
  WriteFileBytes(File(), GetParam().file);
  for (const settings::Key& key : {settings::Target, settings::Preview, settings::Folder})
    EXPECT_EQ(settings::Read(key), ReadAsEarlierVersions(GetParam().file, key)) << key.name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadsAsEarlierVersionsTest,
    ::testing::Values(
        CompatibleRow{"AsQSettingsWroteIt", "[Setting]\nFolder=/a/\nPreview=On\nTarget=Picture\n"},
        CompatibleRow{"ByteOrderMarkAndCrLf", "\xEF\xBB\xBF[Setting]\r\nTarget=Picture\r\nPreview=On\r\n"},
        CompatibleRow{"CommentsAndSpaces", "; note\n\n[Setting]\n  ; another\nTarget = Picture ; after\n"},
        CompatibleRow{"NamesKeepTheirCase", "[setting]\nTarget=Picture\n[Setting]\npreview=On\n"},
        CompatibleRow{"KeyOfTheGeneralSection", "[General]\nSetting\\Target=Picture\n"},
        CompatibleRow{"SectionOverGeneralWhereverItStands",
                      "[Setting]\nTarget=Picture\n[General]\nSetting\\Target=Image\n"},
        CompatibleRow{"LastOfRepeatedKeysAndSections",
                      "[Setting]\nTarget=Image\nTarget=x\n[Other]\na=1\n[Setting]\nTarget=Picture\n"},
        CompatibleRow{"EscapedSectionAndKeys", "[%53etting]\n%54arget=Picture\nPre%U0076iew=On\n"},
        CompatibleRow{"QuotesAndEscapes", "[Setting]\nFolder=\"  /a;b, c  \"\nPreview=\\x4fn\nTarget=\"Pic\"ture  \n"},
        CompatibleRow{"ContinuedLines", "[Setting]\nFolder=/a\\\n/b\nTarget=\"Pic\nture\"\n"},
        CompatibleRow{"ListsAndStoredTypes", "[Setting]\nFolder=a, b\nTarget=@Rect(1 2 3 4)\nPreview=@Invalid()\n"},
        CompatibleRow{"LookalikesOfStoredTypes",
                      "[Setting]\nFolder=@Rect(1 2)\nTarget=@@Picture\nPreview=@String(On)\n"},
        CompatibleRow{"OctalAndUnknownEscapes", "[Setting]\nFolder=\\101\\q\\x\\0 \nTarget=Pict\\ure\n"},
        CompatibleRow{"EscapedSurrogates", "[Setting]\nFolder=\\xd83d\\xde00/\\xdcfe/\\xd800\n"},
        CompatibleRow{"HeaderWithTextAfterIt", "[Setting] x=y\nTarget=Picture\n"},
        CompatibleRow{"EmptyKeyAndValue", "[Setting]\n=x\nTarget=\n"},
        CompatibleRow{"ByteOrderMarkBeforeAKey", "\xEF\xBB\xBFSetting\\Target=Picture\n"},
        CompatibleRow{"ValueStartingWithAByteOrderMark", "[Setting]\nTarget=\xEF\xBB\xBFPicture\n"},
        CompatibleRow{"UnclosedQuoteRunsToTheEnd", "[Setting]\nTarget=\"Picture\nPreview=On\n"},
        CompatibleRow{"LineWithoutEqualsIsDamage", "[Setting]\nTarget=Picture\njunk\n"}),
    [](const ::testing::TestParamInfo<CompatibleRow>& row) { return std::string(row.param.name); });

TEST_F(StoreTest, KeysHandWrittenAsAnotherTypeReadAsAbsentAndStayUntilReplaced) {
  WriteFileBytes(File(),
                 "[Setting]\n"
                 "Target=@ByteArray(Picture)\n"
                 "Preview=On, On\n"
                 "Folder=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n");
  EXPECT_EQ(settings::Read(settings::Target), "Image");
  EXPECT_EQ(settings::Read(settings::Preview), "Off");
  EXPECT_EQ(settings::Read(settings::Folder), "");

  settings::Write(settings::Preview, settings::kPreviewOn);
  EXPECT_EQ(ReadBackFromDisk(settings::Preview), "On");
  EXPECT_EQ(ReadBackFromDisk(settings::Target), "Image");
  EXPECT_TRUE(FileBytes(File()).contains("Target=@ByteArray(Picture)"));
}

TEST_F(StoreTest, EmptyFileGivesTheDefaultsAndTakesAWrite) {
  WriteFileBytes(File(), "");
  EXPECT_EQ(settings::Read(settings::Target), "Image");
  settings::Write(settings::Target, settings::kTargetPicture);
  EXPECT_EQ(ReadBackFromDisk(settings::Target), "Picture");
}

// Runs `step` on a thread of its own and waits for it a bounded time: far
// more than a step needs, and far less than the half minute a lock could
// hold one up before. A step still waiting then is set free by `release`
// (a writer for a pipe, the lock taken away), so the test ends either way.
bool FinishesInTime(const std::function<void()>& step, const std::function<void()>& release) {
  auto done = std::async(std::launch::async, step);
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) release();
  return false;
}

// Opens a pipe for writing and closes it again: a reader waiting in its open
// gets an empty file.
void FeedPipe(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

// What stands at `path`, to tell that it was left as it was.
std::string Describe(const QString& path) {
  struct stat info;
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return "nothing";
  if (S_ISFIFO(info.st_mode)) return "a pipe";
  if (S_ISDIR(info.st_mode)) return "a folder";
  const QByteArray bytes = FileBytes(path);
  if (bytes.size() > 200)
    return "a file of " + std::to_string(bytes.size()) + " bytes, hashed " + std::to_string(qHash(bytes));
  return "a file of " + bytes.toStdString();
}

// What may stand where the store or its lock belongs, and what frees a step
// that waits for it.
struct HostileRow {
  const char* name;
  std::function<std::shared_ptr<void>(const QString& file)> make;  // what it gives is kept to the end
  std::function<void(const QString& file)> release;
  bool choiceKept;  // the write is given up as for an unwritable file: this run keeps the choice
};

class HostileStoreTest : public StoreTest, public ::testing::WithParamInterface<HostileRow> {};

TEST_P(HostileStoreTest, NeverWaitsLongAndLeavesItAsItWas) {
  const HostileRow& row = GetParam();
  WriteFileBytes(File(), "[Setting]\nTarget=Image\n");
  const auto kept = row.make(File());
  const std::string store = Describe(File()), lock = Describe(File() + ".lock");

  std::string read;
  EXPECT_TRUE(FinishesInTime([&] { read = settings::Read(settings::Target); }, [&] { row.release(File()); }))
      << "the read waited";
  EXPECT_EQ(read, "Image");
  EXPECT_TRUE(FinishesInTime([&] { settings::Write(settings::Target, settings::kTargetPicture); },
                             [&] { row.release(File()); }))
      << "the write waited";
  EXPECT_EQ(Describe(File()), store);
  EXPECT_EQ(Describe(File() + ".lock"), lock);
  EXPECT_EQ(settings::Read(settings::Target), row.choiceKept ? "Picture" : "Image");
}

// A lock as Qt writes one, for the process `pid` running `program`.
QByteArray LockNaming(qint64 pid, const QByteArray& program) {
  return QByteArray::number(pid) + "\n" + program + "\n" + QSysInfo::machineHostName().toUtf8() + "\n" +
         QSysInfo::machineUniqueId() + "\n" + QSysInfo::bootUniqueId() + "\n";
}

INSTANTIATE_TEST_SUITE_P(InPlaceOfOurs, HostileStoreTest,
                         ::testing::Values(HostileRow{"StoreIsAPipe",
                                                      [](const QString& f) {
                                                        QFile::remove(f);
                                                        ::mkfifo(QFile::encodeName(f).constData(), 0600);
                                                        return std::shared_ptr<void>();
                                                      },
                                                      FeedPipe, false},
                                           HostileRow{"StoreFarLargerThanOurs",
                                                      [](const QString& f) {
                                                        WriteFileBytes(f, "[Setting]\nTarget=Picture\nPadding=" +
                                                                              QByteArray(4 << 20, 'x') + "\n");
                                                        return std::shared_ptr<void>();
                                                      },
                                                      [](const QString&) {}, false},
                                           HostileRow{"LockIsAFolder",
                                                      [](const QString& f) {
                                                        QDir().mkpath(f + ".lock");
                                                        return std::shared_ptr<void>();
                                                      },
                                                      [](const QString& f) { QDir().rmdir(f + ".lock"); }, true},
                                           HostileRow{"LockIsAPipe",
                                                      [](const QString& f) {
                                                        ::mkfifo(QFile::encodeName(f + ".lock").constData(), 0600);
                                                        return std::shared_ptr<void>();
                                                      },
                                                      [](const QString& f) { FeedPipe(f + ".lock"); }, true},
                                           HostileRow{"LockHoldsGarbage",
                                                      [](const QString& f) {
                                                        WriteFileBytes(f + ".lock", "not a lock\n");
                                                        return std::shared_ptr<void>();
                                                      },
                                                      [](const QString& f) { QFile::remove(f + ".lock"); }, true},
                                           HostileRow{"LockNamesALiveProcess",
                                                      [](const QString& f) {
                                                        auto other = std::make_shared<QProcess>();
                                                        other->start("sleep", {"120"});
                                                        other->waitForStarted();
                                                        WriteFileBytes(f + ".lock",
                                                                       LockNaming(other->processId(), "sleep"));
                                                        return std::shared_ptr<void>(other, other.get());
                                                      },
                                                      [](const QString& f) { QFile::remove(f + ".lock"); }, true},
                                           HostileRow{"LockHeldByAnEarlierVersion",
                                                      [](const QString& f) {
                                                        auto earlier = std::make_shared<QLockFile>(f + ".lock");
                                                        earlier->tryLock(0);
                                                        return std::shared_ptr<void>(earlier, earlier.get());
                                                      },
                                                      [](const QString& f) { QFile::remove(f + ".lock"); }, true}),
                         [](const ::testing::TestParamInfo<HostileRow>& row) { return std::string(row.param.name); });

// A writer killed just after creating its lock file leaves it empty. Qt
// would take that for a live writer's lock for 30 seconds, with the window
// frozen the while.
TEST_F(StoreTest, EmptyLockLeftByAKilledWriterDoesNotHoldUpTheNextWrite) {
  settings::Write(settings::Preview, settings::kPreviewOn);
  WriteFileBytes(File() + ".lock", "");
  QElapsedTimer writing;
  writing.start();
  settings::Write(settings::Target, settings::kTargetPicture);
  EXPECT_LT(writing.elapsed(), 10000) << "waited for the lock to go stale";
  EXPECT_EQ(ReadBackFromDisk(settings::Target), "Picture");
  EXPECT_FALSE(QFileInfo::exists(File() + ".lock"));
}

// Earlier versions lock the file through QLockFile, and must see the lock of
// a write here as held while it is, and as free once it is let go.
TEST_F(StoreTest, ALockTakenHereIsOneThatQLockFileKeepsTo) {
  QDir().mkpath(folder.path() + "/Pixmora");
  const QString lockFile = File() + ".lock";
  {
    const forms::StoreLock lock(QFile::encodeName(lockFile).toStdString(), std::chrono::milliseconds(100));
    ASSERT_EQ(lock.outcome(), forms::StoreLock::Outcome::kTaken);
    QLockFile earlier(lockFile);
    earlier.setStaleLockTime(0);
    EXPECT_FALSE(earlier.tryLock(0));
    EXPECT_FALSE(earlier.removeStaleLockFile()) << "held, so not to be taken away";
    qint64 pid = 0;
    QString host, program;
    ASSERT_TRUE(earlier.getLockInfo(&pid, &host, &program));
    EXPECT_EQ(pid, QCoreApplication::applicationPid());
    EXPECT_EQ(host, QSysInfo::machineHostName());
  }
  EXPECT_FALSE(QFileInfo::exists(lockFile));
  QLockFile earlier(lockFile);
  EXPECT_TRUE(earlier.tryLock(0));
}

}  // namespace
