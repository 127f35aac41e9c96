// The System Info button's work over hives written here: which registry place
// is read, what is started, and when the one message comes instead.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <vector>

#include "about/frm_about.h"
#include "about/hive_writer.h"
#include "platform/system/registry.h"
#include "platform/testing/shell_testing.h"
#include "support/byte_names.h"
#include "support/scripted_modal.h"

namespace {

using namespace forms;
using namespace pixmora_test;
using pixmora::frmAbout;

const char kNotAvailable[] = "現時点ではｼｽﾃﾑ情報を使用できません";
const QByteArray kFirstKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n";
const char kProgramKeyName[] = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const QByteArray kSecondKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n";

// A folder with two stand-in programs, each leaving its own mark when started:
// info/sysinfo (named by the first place) and "Shared Tools/MSINFO32.EXE"
// (found through the second place), plus a decoy "Shared" that a command line
// split at the space would start instead.
class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    hive = root + "/hive/HKEY_LOCAL_MACHINE.reg";
    WriteMarkingProgram(root + "/info/sysinfo", Mark("first"));
    WriteMarkingProgram(root + "/Shared Tools/MSINFO32.EXE", Mark("second"));
    WriteMarkingProgram(root + "/Shared", Mark("decoy"));
    WriteFile(root + "/info/readme.txt", "not a program\n");
    qputenv("PIXMORA_HKLM", hive.toLocal8Bit());
    // From here a relative "info/sysinfo" would name the first program.
    before = QDir::currentPath();
    QDir::setCurrent(root);
    forms::testing::WatchShell([this](long long pid) { started.push_back(pid); });
  }
  void TearDown() override {
    forms::testing::WatchShell({});
    QDir::setCurrent(before);
    qunsetenv("PIXMORA_HKLM");
  }

  QString Mark(const QString& which) const { return root + "/mark-" + which; }
  bool Marked(const QString& which) const { return QFileInfo(Mark(which)).size() > 0; }
  // $DIR in a hive stands for the test's folder, also inside hex data.
  void WriteHive(QByteArray body) const {
    const QByteArray hexDir = HexData(1, root.toUtf8()).mid(7);
    body.replace("$DIR", root.toUtf8()).replace(HexData(1, "$DIR").mid(7), hexDir);
    WriteFile(hive, Hive(body));
  }

  QTemporaryDir dir;
  QString root, hive, before;
  std::vector<long long> started;  // every process the launcher started
  ScriptedModal modal;
};

struct LaunchCase {
  const char* name;
  QByteArray hive;     // nullptr: no hive file at all
  const char* starts;  // the mark expected, or nullptr for the message
};

class StartSysInfoCases : public Launcher, public ::testing::WithParamInterface<LaunchCase> {};

const QByteArray kSecondPlaceValid = kSecondKey + "\"MSINFO\"=\"$DIR/Shared Tools\"\r\n";

TEST_P(StartSysInfoCases, StartsTheProgramOrShowsTheMessage) {
  const LaunchCase& c = GetParam();
  if (!c.hive.isNull()) WriteHive(c.hive);
  frmAbout.StartSysInfo();
  if (c.starts) {
    EXPECT_TRUE(WaitForMark(Mark(c.starts))) << "expected the " << c.starts << " program to start";
    EXPECT_TRUE(modal.messages.empty());
    EXPECT_EQ(started.size(), 1u) << "one program, once";
  } else {
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].prompt, kNotAvailable);
    EXPECT_EQ(modal.messages[0].buttons, vbOKOnly);
    EXPECT_TRUE(started.empty()) << "a program was started as well";
  }
  // Once every program started has ended, every mark it would leave is there.
  EXPECT_TRUE(WaitForEnd(started)) << "a started program is still running";
  for (const char* which : {"first", "second", "decoy"})
    if (!c.starts || std::string(which) != c.starts) {
      EXPECT_FALSE(Marked(which)) << which << " was started";
    }
}

QByteArray Repeated(char c, int n) { return QByteArray(n, c); }

INSTANTIATE_TEST_SUITE_P(
    Rows, StartSysInfoCases,
    ::testing::Values(
        LaunchCase{"FirstPlaceNamingAProgramStartsItAndNotTheSecond",
                   kFirstKey + "\"PATH\"=\"$DIR/info/sysinfo\"\r\n" + kSecondPlaceValid, "first"},
        LaunchCase{"FirstPlaceNamingAMissingFileGivesTheMessageWithoutTheSecond",
                   kFirstKey + "\"PATH\"=\"$DIR/info/missing\"\r\n" + kSecondPlaceValid, nullptr},
        LaunchCase{"SecondPlaceFolderWithMsinfo32StartsIt", kSecondPlaceValid, "second"},
        LaunchCase{"SecondPlaceFolderWithoutMsinfo32GivesTheMessage", kSecondKey + "\"MSINFO\"=\"$DIR/info\"\r\n",
                   nullptr},
        LaunchCase{"BothPlacesMissingGivesTheMessage", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n\"PATH\"=\"x\"\r\n",
                   nullptr},
        LaunchCase{"NoHiveFileGivesTheMessage", QByteArray(), nullptr},
        LaunchCase{"DamagedHiveReadsAsMissingKeys", kSecondPlaceValid + "this line is no value\r\n", nullptr},
        LaunchCase{"EmptyTextInTheFirstPlaceFailsToStart", kFirstKey + "\"PATH\"=\"\"\r\n" + kSecondPlaceValid,
                   nullptr},
        LaunchCase{"OtherTypeInTheFirstPlaceLeavesThePathEmpty",
                   kFirstKey + "\"PATH\"=" + HexData(2, "$DIR/info/sysinfo\0"_qba) + "\r\n" + kSecondPlaceValid,
                   nullptr},
        LaunchCase{"TextOver1024BytesCountsAsMissingSoTheSecondIsTried",
                   kFirstKey + "\"PATH\"=\"" + Repeated('a', 1024) + "\"\r\n" + kSecondPlaceValid, "second"},
        LaunchCase{"ZeroByteInsideKeepsOnlyThePathBeforeIt",
                   kFirstKey + "\"PATH\"=" + HexData(1, "$DIR/info/sysinfo\0/garbage\0"_qba) + "\r\n", "first"},
        LaunchCase{"BufferWithoutAZeroByteGivesTheMessage",
                   kFirstKey + "\"PATH\"=" + HexData(1, Repeated('a', 1024)) + "\r\n" + kSecondPlaceValid, nullptr},
        LaunchCase{"PathWithASpaceStartsExactlyTheNamedFile",
                   kFirstKey + "\"PATH\"=\"$DIR/Shared Tools/MSINFO32.EXE\"\r\n", "second"},
        LaunchCase{"FileThatIsNoProgramGivesTheMessage", kFirstKey + "\"PATH\"=\"$DIR/info/readme.txt\"\r\n", nullptr},
        LaunchCase{"RelativePathIsNotTakenFromTheCurrentFolder", kFirstKey + "\"PATH\"=\"info/sysinfo\"\r\n", nullptr},
        LaunchCase{"BareNameIsNotLookedUpInPath", kFirstKey + "\"PATH\"=\"sh\"\r\n", nullptr},
        LaunchCase{"FolderInTheFirstPlaceGivesTheMessage", kFirstKey + "\"PATH\"=\"$DIR/info\"\r\n", nullptr},
        LaunchCase{
            "KeyAndValueNamesIgnoreCase",
            "[hkey_local_machine\\software\\microsoft\\shared tools\\msinfo]\r\n\"path\"=\"$DIR/info/sysinfo\"\r\n",
            "first"}),
    [](const ::testing::TestParamInfo<LaunchCase>& row) { return std::string(row.param.name); });

TEST_F(Launcher, EveryPressStartsFromTheFirstPlaceAgain) {
  WriteHive(kSecondKey + "\"MSINFO\"=\"$DIR/info\"\r\n");
  frmAbout.StartSysInfo();
  EXPECT_EQ(modal.messages.size(), 1u);
  WriteHive(kFirstKey + "\"PATH\"=\"$DIR/info/sysinfo\"\r\n");
  frmAbout.StartSysInfo();
  EXPECT_TRUE(WaitForMark(Mark("first")));
  EXPECT_EQ(modal.messages.size(), 1u);
}

// The program a careful launcher starts: only one that nobody but this user
// and root could have put there. Each row changes the first program, or the
// way to it, and names it in the first place.
struct TrustCase {
  const char* name;
  void (*arrange)(const QString& root);  // may make root/named, a link to name instead
  bool starts;
};

class ProgramTrust : public Launcher, public ::testing::WithParamInterface<TrustCase> {};

void Mode(const QString& path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

void Link(const QString& target, const QString& link) {
  QDir().mkpath(QFileInfo(link).absolutePath());
  ASSERT_TRUE(QFile::link(target, link));
}

TEST_P(ProgramTrust, StartsOnlyWhatOthersCouldNotHaveReplaced) {
  GetParam().arrange(root);
  const QString named = QFileInfo(root + "/named").isSymLink() ? root + "/named" : root + "/info/sysinfo";
  WriteHive(kFirstKey + "\"PATH\"=" + Quoted(named) + "\r\n");
  frmAbout.StartSysInfo();
  if (GetParam().starts) {
    EXPECT_TRUE(WaitForMark(Mark("first")));
    EXPECT_TRUE(modal.messages.empty());
  } else {
    ASSERT_EQ(modal.messages.size(), 1u);
    EXPECT_EQ(modal.messages[0].prompt, kNotAvailable);
    EXPECT_TRUE(started.empty());
  }
  EXPECT_TRUE(WaitForEnd(started));
  Mode(root + "/info", 0755);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramTrust,
    ::testing::Values(TrustCase{"WrittenOnlyByItsOwner", [](const QString&) {}, true},
                      TrustCase{"WritableByItsGroup", [](const QString& r) { Mode(r + "/info/sysinfo", 0775); }, false},
                      TrustCase{"WritableByOthers", [](const QString& r) { Mode(r + "/info/sysinfo", 0757); }, false},
                      TrustCase{"InAFolderOthersMayWrite", [](const QString& r) { Mode(r + "/info", 0777); }, false},
                      TrustCase{"InAFolderOthersMayWriteWithTheStickyBit",
                                [](const QString& r) { Mode(r + "/info", 01777); }, true},
                      TrustCase{"ThroughALinkInAFolderOthersMayWrite",
                                [](const QString& r) {
                                  QDir().mkpath(r + "/open");
                                  Link(r + "/info/sysinfo", r + "/open/sysinfo");
                                  Mode(r + "/open", 0777);
                                  Link(r + "/open/sysinfo", r + "/named");
                                },
                                false},
                      TrustCase{"ThroughALinkIntoAFolderOthersMayWrite",
                                [](const QString& r) {
                                  Link(r + "/info", r + "/named-folder");
                                  Link(r + "/named-folder/sysinfo", r + "/named");
                                  Mode(r + "/info", 0777);
                                },
                                false},
                      TrustCase{"ThroughLinksThatAreSafe",
                                [](const QString& r) {
                                  Link("info", r + "/named-folder");
                                  Link(r + "/named-folder/../info/sysinfo", r + "/named");
                                },
                                true}),
    [](const ::testing::TestParamInfo<TrustCase>& row) { return std::string(row.param.name); });

// Owned by another user: as root, the test gives the program to nobody.
TEST_F(Launcher, ProgramOwnedByAnotherUserIsNotStarted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ASSERT_EQ(::chown(QFile::encodeName(root + "/info/sysinfo").constData(), nobody->pw_uid, nobody->pw_gid), 0);
  WriteHive(kFirstKey + "\"PATH\"=\"$DIR/info/sysinfo\"\r\n");
  frmAbout.StartSysInfo();
  ASSERT_EQ(modal.messages.size(), 1u);
  EXPECT_TRUE(started.empty());
}

// A path whose bytes are not UTF-8 starts exactly that file, not the one Qt's
// text would have named (each such byte made U+FFFD).
TEST_F(Launcher, PathThatIsNotUtf8StartsTheFileItsBytesName) {
  WriteMarkingProgram(root + "/info/made-first", Mark("first"));
  WriteMarkingProgram(root + "/info/sys\uFFFDinfo", Mark("decoy"));
  const QByteArray bytes = QFile::encodeName(root) + "/info/sys\xfeinfo";
  const RemovedByBytes removed(bytes.toStdString());
  ASSERT_EQ(::rename(QFile::encodeName(root + "/info/made-first").constData(), bytes.constData()), 0);
  WriteFile(hive, Hive(kFirstKey + "\"PATH\"=\"" + bytes + "\"\r\n"));
  std::string KeyVal;
  EXPECT_EQ(frmAbout.GetKeyValue(HKEY_LOCAL_MACHINE, kProgramKeyName, "PATH", KeyVal), True);
  EXPECT_EQ(KeyVal, bytes.toStdString());
  frmAbout.StartSysInfo();
  EXPECT_TRUE(WaitForMark(Mark("first")));
  EXPECT_TRUE(WaitForEnd(started));
  EXPECT_FALSE(Marked("decoy"));
  EXPECT_TRUE(modal.messages.empty());
}

// GetKeyValue alone, over one value of one key.
struct ReadCase {
  const char* name;
  QByteArray value;  // the value line of "V", or a line of another name
  std::string before;
  Boolean result;
  std::string after;
};

class GetKeyValueCases : public Launcher, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(GetKeyValueCases, HandsBackTheValueAsText) {
  const ReadCase& c = GetParam();
  WriteHive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pixmora Test]\r\n" + c.value + "\r\n");
  std::string KeyVal = c.before;
  EXPECT_EQ(frmAbout.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Pixmora Test", "V", KeyVal), c.result);
  EXPECT_EQ(KeyVal, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GetKeyValueCases,
    ::testing::Values(
        ReadCase{"Text", "\"V\"=\"/opt/sys info/run\"", "old", True, "/opt/sys info/run"},
        ReadCase{"JapaneseTextDecodesFromTheLocale", "\"V\"=" + Quoted("ｼｽﾃﾑ情報\\ﾌｫﾙﾀﾞ"), "", True, "ｼｽﾃﾑ情報\\ﾌｫﾙﾀﾞ"},
        ReadCase{"EmptyText", "\"V\"=\"\"", "old", True, ""},
        ReadCase{"ZeroByteInsideKeepsThePartBefore", "\"V\"=" + HexData(1, "AB\0CD\0"_qba), "", True, "AB"},
        ReadCase{"TextWithItsZeroFillingAll1024BytesFits", "\"V\"=\"" + QByteArray(1023, 'x') + "\"", "", True,
                 std::string(1023, 'x')},
        ReadCase{"TextOver1024BytesCountsAsMissing", "\"V\"=\"" + QByteArray(1024, 'x') + "\"", "old", False, ""},
        ReadCase{"ExpandableTextLeavesKeyValAsPassed", "\"V\"=" + HexData(2, "%HOME%\0"_qba), "caller's", True,
                 "caller's"},
        ReadCase{"BinaryLeavesKeyValAsPassed", "\"V\"=hex:41,42,00", "caller's", True, "caller's"},
        ReadCase{"MissingValueEmptiesKeyVal", "\"Other\"=\"x\"", "old", False, ""},
        ReadCase{"DoubleWordGivesItsCharacterCodesLastFirst", "\"V\"=dword:00004142", "", True, "&h4142"},
        ReadCase{"DoubleWordFollowsTheCallersText", "\"V\"=dword:00000102", "7", True, "&h712"},
        ReadCase{"DoubleWordStopsAtItsFirstZeroByte", "\"V\"=dword:41004243", "", True, "&h4243"},
        // A byte that is no character of the code page is one of its own.
        ReadCase{"TextWhoseBytesAreNotUtf8ComesBackAsThem", "\"V\"=\"/opt/caf\xe9/\xff\"", "", True,
                 "/opt/caf\xe9/\xff"},
        ReadCase{"DoubleWordByteThatIsNoCharacterGivesItsOwnCode", "\"V\"=dword:000041fe", "", True, "&h41FE"}),
    [](const ::testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

TEST_F(Launcher, MissingKeyEmptiesKeyVal) {
  WriteHive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Elsewhere]\r\n\"V\"=\"x\"\r\n");
  std::string KeyVal = "old";
  EXPECT_EQ(frmAbout.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Pixmora Test", "V", KeyVal), False);
  EXPECT_EQ(KeyVal, "");
}

TEST_F(Launcher, FullBufferWithoutZeroByteRaisesAndStillClosesTheKey) {
  WriteHive("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Pixmora Test]\r\n\"V\"=" + HexData(1, QByteArray(1024, 'a')) + "\r\n");
  std::string KeyVal;
  try {
    frmAbout.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Pixmora Test", "V", KeyVal);
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), 5);
  }
  // Each open takes the next handle, four on: the one before this probe is closed.
  Long probe = 0;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, probe), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(probe - 4), ERROR_INVALID_HANDLE);
  RegCloseKey(probe);
}

// The hives of a system folder as an ordinary user meets them: one that the
// user may read but not write (below /etc, owned by root), one that the user
// may not read at all, and a program the readable one names.
void WriteSystemFolder(const QString& root) {
  WriteMarkingProgram(root + "/bin/sysinfo", root + "/marks/started");
  const QByteArray body = Hive(kFirstKey + "\"PATH\"=" + Quoted(root + "/bin/sysinfo") + "\r\n");
  WriteFile(root + "/readable.reg", body);
  WriteFile(root + "/unreadable.reg", body);
  QFile::setPermissions(root + "/readable.reg", QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther);
  QFile::setPermissions(root + "/unreadable.reg", QFileDevice::WriteOwner);
  QDir().mkpath(root + "/marks");
  QFile::setPermissions(root + "/marks", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

// Root may read and write any file, so as root the test runs itself again as
// "nobody", over a folder that root owns.
TEST(SystemHive, ReadableButNotWritableWorksAndUnreadableGivesTheMessage) {
  const char* const kSharedDirVar = "PIXMORA_TEST_SYSTEM_DIR";
  if (geteuid() == 0) {
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty()) GTEST_SKIP() << "setpriv is needed to run as an ordinary user";
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther);
    WriteSystemFolder(shared.path());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kSharedDirVar, shared.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {"--reuid=nobody", "--regid=nogroup", "--clear-groups",
                          QCoreApplication::applicationFilePath(), "--gtest_filter=SystemHive.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return;
  }

  QTemporaryDir own;  // already an ordinary user: the files are this user's own
  QString root = qEnvironmentVariable(kSharedDirVar);
  if (root.isEmpty()) {
    root = own.path();
    WriteSystemFolder(root);
  }
  ScriptedModal modal;

  qputenv("PIXMORA_HKLM", (root + "/readable.reg").toLocal8Bit());
  ASSERT_TRUE(QFileInfo(root + "/readable.reg").isReadable());
  ASSERT_FALSE(QFileInfo(root + "/readable.reg").isWritable());
  // Asking for the rights to change keys is refused...
  Long key = 0;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", 0, 0x2003F, key),
            ERROR_ACCESS_DENIED);
  // ...while the reader, asking to read only, finds the program and starts it.
  std::string KeyVal;
  EXPECT_EQ(frmAbout.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", KeyVal),
            True);
  EXPECT_EQ(KeyVal, (root + "/bin/sysinfo").toStdString());
  frmAbout.StartSysInfo();
  EXPECT_TRUE(WaitForMark(root + "/marks/started"));
  EXPECT_TRUE(modal.messages.empty());

  qputenv("PIXMORA_HKLM", (root + "/unreadable.reg").toLocal8Bit());
  ASSERT_FALSE(QFileInfo(root + "/unreadable.reg").isReadable());
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, key), ERROR_ACCESS_DENIED);
  KeyVal = "old";
  EXPECT_EQ(frmAbout.GetKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", KeyVal),
            False);
  EXPECT_EQ(KeyVal, "");
  frmAbout.StartSysInfo();
  ASSERT_EQ(modal.messages.size(), 1u);
  EXPECT_EQ(modal.messages[0].prompt, kNotAvailable);
  qunsetenv("PIXMORA_HKLM");
}

}  // namespace
