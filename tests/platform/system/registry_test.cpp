// The registry functions over hive files on disk: what of the export format
// is understood, what makes a hive read as damaged, where the hive is looked
// for, and the results the About box relies on.
#include "platform/system/registry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/kept_files.h"

namespace {

using namespace forms;

void Write(const QString& path, const QByteArray& bytes) {
  pixmora_test::KeepTestFile(path, bytes);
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

// Someone swapping the hive for a pipe between a look at the path and its
// open would have left the read waiting for ever; the swap goes on all the
// while the hive is read here, and every read ends.
TEST_F(Registry, HiveSwappedForAPipeAgainAndAgainNeverHoldsTheReadUp) {
  const std::string file = QFile::encodeName(dir.path() + "/file.reg").toStdString();
  const std::string pipe = QFile::encodeName(dir.path() + "/pipe.reg").toStdString();
  const std::string target = QFile::encodeName(hive).toStdString();
  Write(QString::fromStdString(file), "REGEDIT4\n" + kKey + "\"V\"=\"x\"\n");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string staged = target + ".staged";
    while (!stop) {
      for (const std::string& from : {file, pipe}) {
        if (::link(from.c_str(), staged.c_str()) != 0) continue;
        ::rename(staged.c_str(), target.c_str());
        // Each stays a moment, so that the reads meet both, also on a busy machine.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
      }
    }
  });
  std::set<Long> results;
  auto reads = std::async(std::launch::async, [&] {
    for (int i = 0; (i < 3000 || results.size() < 2) && i < 30000 && !stop; ++i) {
      Long handle = 0;
      results.insert(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, handle));
      if (handle) RegCloseKey(handle);
    }
  });
  // Far more than the reads need; a read still waiting then is set free by a
  // writer for the pipe, so the test ends either way.
  const bool ended = reads.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  stop = true;
  while (reads.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  swapper.join();
  EXPECT_TRUE(ended) << "a read waited on the pipe";
  EXPECT_EQ(results, (std::set<Long>{ERROR_SUCCESS, ERROR_FILE_NOT_FOUND})) << "the file and the pipe were both met";
}

// Keeps this process's address space within `room` more than it uses now, so
// that memory out of proportion fails at once instead of taking the machine.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(std::size_t room) {
    ::getrlimit(RLIMIT_AS, &before_);
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    rlimit limit = before_;
    limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + room;
    ::setrlimit(RLIMIT_AS, &limit);
  }
  ~AddressSpaceLimit() { ::setrlimit(RLIMIT_AS, &before_); }

 private:
  rlimit before_{};
};

// A key nested half a million deep in a 1 MiB hive. Each of its parents used
// to be kept as a path of its own, memory in the square of the depth.
TEST_F(Registry, DeepKeyTakesMemoryInProportionToTheFile) {
  std::string path = "a";
  for (int i = 1; i < 512 * 1024; ++i) path += "\\a";
  Write(hive, "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + QByteArray::fromStdString(path) + "]\n\"V\"=\"deep\"\n");
  Read deep, parent;
  {
    AddressSpaceLimit limit(256u << 20);
    EXPECT_NO_THROW(deep = ReadValue(path, "V"));
    EXPECT_NO_THROW(parent = ReadValue(path.substr(0, 2001), "V"));
  }
  EXPECT_EQ(deep.bytes, Bytes("deep\0"s));
  EXPECT_EQ(parent.open, ERROR_SUCCESS) << "a key implies its parents";
  EXPECT_EQ(parent.query, ERROR_FILE_NOT_FOUND);
}

}  // namespace
