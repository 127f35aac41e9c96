// The registry functions over hive files on disk: what of the export format
// is understood, what makes a hive read as damaged, where the hive is looked
// for, and the results the About box relies on.
#include "platform/system/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

using namespace forms;

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(path.section('/', 0, -2));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

struct Read {
  Long open = -1, query = -1, type = -1;
  std::vector<std::uint8_t> bytes;
};

// Opens `key` for reading and reads `value` into a 1024-byte buffer.
Read ReadValue(const std::string& key, const std::string& value) {
  Read r;
  Long handle = 0;
  r.open = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, handle);
  if (r.open != ERROR_SUCCESS) return r;
  std::vector<std::uint8_t> buffer(1024, 0);
  Long size = 1024;
  r.query = RegQueryValueExA(handle, value, 0, r.type, buffer.data(), size);
  if (r.query == ERROR_SUCCESS) r.bytes.assign(buffer.begin(), buffer.begin() + size);
  EXPECT_EQ(RegCloseKey(handle), ERROR_SUCCESS);
  return r;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    hive = dir.path() + "/HKEY_LOCAL_MACHINE.reg";
    qputenv("PIXMORA_HKLM", hive.toLocal8Bit());
  }
  void TearDown() override {
    qunsetenv("PIXMORA_HKLM");
    qunsetenv("XDG_CONFIG_DIRS");
  }
  QTemporaryDir dir;
  QString hive;
};

struct FormatCase {
  const char* name;
  QByteArray file;
  std::string key, value;
  Long open, query;  // expected results; query only matters when the open succeeds
  Long type;
  std::string bytes;
};

class HiveFormat : public Registry, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(HiveFormat, ReadsTheExportAsTheRegistryWould) {
  const FormatCase& c = GetParam();
  Write(hive, c.file);
  const Read r = ReadValue(c.key, c.value);
  ASSERT_EQ(r.open, c.open);
  if (c.open != ERROR_SUCCESS) return;
  ASSERT_EQ(r.query, c.query);
  if (c.query != ERROR_SUCCESS) return;
  EXPECT_EQ(r.type, c.type);
  EXPECT_EQ(r.bytes, Bytes(c.bytes));
}

const QByteArray kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n";
using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Rows, HiveFormat,
    ::testing::Values(
        FormatCase{"TextGetsItsTerminatingZero", "REGEDIT4\r\n\r\n" + kKey + "\"V\"=\"abc\"\r\n", "SOFTWARE\\Test", "V",
                   ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "abc\0"s},
        FormatCase{"EscapedQuoteAndBackslash",
                   "REGEDIT4\n" + kKey +
                       R"("V"="a\"b\\c")"
                       "\n",
                   "SOFTWARE\\Test", "V", ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "a\"b\\c\0"s},
        FormatCase{"DoubleWordIsLittleEndian", "REGEDIT4\n" + kKey + "\"V\"=dword:01020304\n", "SOFTWARE\\Test", "V",
                   ERROR_SUCCESS, ERROR_SUCCESS, REG_DWORD, "\x04\x03\x02\x01"s},
        FormatCase{"HexOfAnyTypeOverContinuedLines", "REGEDIT4\n" + kKey + "\"V\"=hex(7):41,00,\\\n  42,00,00\n",
                   "SOFTWARE\\Test", "V", ERROR_SUCCESS, ERROR_SUCCESS, 7, "A\0B\0\0"s},
        FormatCase{"BinaryAndEmptyData", "REGEDIT4\n" + kKey + "\"V\"=hex:\n", "SOFTWARE\\Test", "V", ERROR_SUCCESS,
                   ERROR_SUCCESS, REG_BINARY, ""},
        FormatCase{"DefaultValueIsTheEmptyName", "REGEDIT4\n" + kKey + "@=\"d\"\n", "SOFTWARE\\Test", "", ERROR_SUCCESS,
                   ERROR_SUCCESS, REG_SZ, "d\0"s},
        FormatCase{"ByteOrderMarkAndCommentsAreSkipped",
                   "\xEF\xBB\xBFREGEDIT4\n; a comment\n" + kKey + "; another\n\"V\"=\"x\"\n", "SOFTWARE\\Test", "V",
                   ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "x\0"s},
        FormatCase{"AKeyImpliesItsParents", "REGEDIT4\n" + kKey, "SOFTWARE", "V", ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
                   0, ""},
        FormatCase{"OtherRootsAreNotThisOne", "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Test]\n\"V\"=\"x\"\n",
                   "SOFTWARE\\Test", "V", ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"LaterValueOfOneNameWins", "REGEDIT4\n" + kKey + "\"V\"=\"a\"\n\"v\"=\"b\"\n", "SOFTWARE\\Test", "V",
                   ERROR_SUCCESS, ERROR_SUCCESS, REG_SZ, "b\0"s},
        FormatCase{"NoHeaderIsDamaged", kKey + "\"V\"=\"x\"\n", "SOFTWARE\\Test", "V", ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"UnicodeExportIsNotThisFormat", "Windows Registry Editor Version 5.00\n" + kKey + "\"V\"=\"x\"\n",
                   "SOFTWARE\\Test", "V", ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"DeletionIsDamaged", "REGEDIT4\n" + kKey + "\"V\"=\"x\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Old]\n",
                   "SOFTWARE\\Test", "V", ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"BadHexIsDamaged", "REGEDIT4\n" + kKey + "\"V\"=hex:4g\n", "SOFTWARE\\Test", "V",
                   ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"LongDoubleWordIsDamaged", "REGEDIT4\n" + kKey + "\"V\"=dword:123456789\n", "SOFTWARE\\Test", "V",
                   ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"UnclosedQuoteIsDamaged", "REGEDIT4\n" + kKey + "\"V\"=\"x\n", "SOFTWARE\\Test", "V",
                   ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"ValueBeforeAnyKeyIsDamaged", "REGEDIT4\n\"V\"=\"x\"\n" + kKey, "SOFTWARE\\Test", "V",
                   ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"ContinuationAtTheEndIsDamaged", "REGEDIT4\n" + kKey + "\"V\"=hex:41,\\\n", "SOFTWARE\\Test", "V",
                   ERROR_FILE_NOT_FOUND, 0, 0, ""},
        FormatCase{"EmptyFileIsDamaged", "", "SOFTWARE\\Test", "V", ERROR_FILE_NOT_FOUND, 0, 0, ""}),
    [](const ::testing::TestParamInfo<FormatCase>& row) { return std::string(row.param.name); });

TEST_F(Registry, DataLargerThanTheBufferIsRefusedAndTheBufferLeftAlone) {
  Write(hive, "REGEDIT4\n" + kKey + "\"V\"=\"abcd\"\n");
  Long handle = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, handle), ERROR_SUCCESS);
  std::uint8_t buffer[4] = {9, 9, 9, 9};
  Long size = 4, type = 0;
  EXPECT_EQ(RegQueryValueExA(handle, "V", 0, type, buffer, size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 5);  // what it would need
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{9, 9, 9, 9}));
  EXPECT_EQ(RegCloseKey(handle), ERROR_SUCCESS);
}

TEST_F(Registry, HandlesAreGoneOnceClosedAndOnlyThisRootExists) {
  Write(hive, "REGEDIT4\n" + kKey + "\"V\"=\"x\"\n");
  Long handle = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, handle), ERROR_SUCCESS);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(RegCloseKey(handle), ERROR_SUCCESS);
  std::uint8_t buffer[8] = {};
  Long size = 8, type = 0;
  EXPECT_EQ(RegQueryValueExA(handle, "V", 0, type, buffer, size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(handle), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(0), ERROR_INVALID_HANDLE);

  Long other = 7;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Test", 0, KEY_READ, other), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(RegOpenKeyExA(0x1234, "SOFTWARE\\Test", 0, KEY_READ, other), ERROR_INVALID_HANDLE);
}

TEST_F(Registry, ReadingNeedsTheRightToQueryValues) {
  Write(hive, "REGEDIT4\n" + kKey + "\"V\"=\"x\"\n");
  Long handle = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_ENUMERATE_SUB_KEYS, handle), ERROR_SUCCESS);
  std::uint8_t buffer[8] = {};
  Long size = 8, type = 0;
  EXPECT_EQ(RegQueryValueExA(handle, "V", 0, type, buffer, size), ERROR_ACCESS_DENIED);
  RegCloseKey(handle);
}

TEST_F(Registry, MissingHiveOrSomethingElseInItsPlaceHasNoKeys) {
  EXPECT_EQ(ReadValue("SOFTWARE", "V").open, ERROR_FILE_NOT_FOUND);
  // A pipe that nobody writes to: opening it to read would wait for ever.
  ASSERT_EQ(::mkfifo(QFile::encodeName(hive).constData(), 0600), 0);
  EXPECT_EQ(ReadValue("SOFTWARE", "V").open, ERROR_FILE_NOT_FOUND);
  QFile::remove(hive);
  QDir().mkpath(hive);
  EXPECT_EQ(ReadValue("SOFTWARE", "V").open, ERROR_FILE_NOT_FOUND);
  qputenv("PIXMORA_HKLM", "/dev/zero");
  EXPECT_EQ(ReadValue("SOFTWARE", "V").open, ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, WithoutTheVariableTheFirstSystemConfigFolderHoldingAHiveServes) {
  qunsetenv("PIXMORA_HKLM");
  const QString a = dir.path() + "/a", b = dir.path() + "/b", c = dir.path() + "/c";
  Write(b + "/Pixmora/HKEY_LOCAL_MACHINE.reg", "REGEDIT4\n" + kKey + "\"V\"=\"from b\"\n");
  Write(c + "/Pixmora/HKEY_LOCAL_MACHINE.reg", "REGEDIT4\n" + kKey + "\"V\"=\"from c\"\n");
  Write(dir.path() + "/rel/Pixmora/HKEY_LOCAL_MACHINE.reg", "REGEDIT4\n" + kKey + "\"V\"=\"relative\"\n");
  const QString before = QDir::currentPath();
  QDir::setCurrent(dir.path());
  // A relative entry is not a place to look; a missing one is passed over.
  qputenv("XDG_CONFIG_DIRS", ("rel:" + a + ":" + b + ":" + c).toLocal8Bit());
  EXPECT_EQ(ReadValue("SOFTWARE\\Test", "V").bytes, Bytes("from b\0"s));
  QDir::setCurrent(before);
}

}  // namespace
