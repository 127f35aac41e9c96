// The settings store on real files: values come back exactly as written, and
// a file that is absent or not ours gives the defaults and is left alone.
#include "platform/system/settings_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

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

  // QSettings keeps what it last wrote in memory; reading a copy of the file
  // under another name makes it parse the bytes on disk.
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

struct ValueRow {
  const char* name;
  std::string value;
};

class RoundTripTest : public StoreTest, public ::testing::WithParamInterface<ValueRow> {};

TEST_P(RoundTripTest, ComesBackExactlyFromTheFile) {
  const std::string& value = GetParam().value;
  settings::Write(settings::Folder, value);
  settings::Write(settings::Target, settings::kTargetPicture);  // a later write keeps the earlier key
  EXPECT_EQ(settings::Read(settings::Folder), value);
  EXPECT_EQ(ReadBackFromDisk(settings::Folder), value);
  EXPECT_EQ(ReadBackFromDisk(settings::Target), settings::kTargetPicture);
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

}  // namespace
