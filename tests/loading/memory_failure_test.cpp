// A file whose read needs more memory than the process may have: a 900 MB
// file that starts like a GIF, named .bmp, which Qt's reader would take
// whole in memory. Each way of opening it ends as for any file that cannot
// be shown, and goes on with its next steps. Each runs in a child process
// whose address space is held to a little more than it uses.
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QProcess>
#include <fstream>

#include "loading/command_line.h"
#include "loading/form1_fixture.h"
#include "support/child_test.h"
#include "support/store_folder.h"

namespace {

using namespace pixmora;
using namespace pixmora_test;

struct Way {
  const char* name;
  void (*open)(ScriptedModal& modal, const std::string& path);
  bool notABitmap;  // the one message a file that cannot be shown gets
};

void PrintTo(const Way& way, std::ostream* os) { *os << way.name; }

const Way kWays[] = {
    {"CommandLine", [](ScriptedModal&, const std::string& path) { ShowCommandLineFile(path); }, true},
    {"Drop",
     [](ScriptedModal&, const std::string& path) {
       QMimeData mime;
       mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
       DropOn(Form1.Image1, mime);
     },
     true},
    {"OpenCommand",
     [](ScriptedModal& modal, const std::string& path) {
       modal.openAnswers.push_back(path);
       forms::testing::NativeAction(Form1.mnuOpen)->trigger();
     },
     false},
};

// Limits this process's address space to `room` more than it uses now.
void LimitAddressSpace(std::size_t room) {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + room;
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
}

CHILD_TEST(MemoryFailureChild, EndsAsAnyFileThatCannotBeShown) {
  const QString folder = ChildFolder();
  const QByteArray wayName = qgetenv("PIXMORA_TEST_WAY");
  const Way* way = std::find_if(std::begin(kWays), std::end(kWays), [&](const Way& w) { return wayName == w.name; });
  ASSERT_NE(way, std::end(kWays)) << wayName.constData();
  const QString huge = folder + "/huge.bmp";
  WriteText(huge, "GIF89a");
  ASSERT_TRUE(QFile::resize(huge, 900LL << 20));  // sparse: it takes no room on the disk
  WriteBmp24(folder + "/before.bmp", 2, 3);

  ScriptedModal modal;
  Form1.Show();
  ShowCommandLineFile((folder + "/before.bmp").toStdString());
  ASSERT_TRUE(modal.messages.empty());
  LimitAddressSpace(512u << 20);
  way->open(modal, huge.toStdString());

  ASSERT_EQ(modal.messages.size(), way->notABitmap ? 1u : 0u)
      << (modal.messages.empty() ? "" : modal.messages.front().prompt);
  if (way->notABitmap) {
    EXPECT_EQ(modal.messages[0].prompt, "BMPファイルではありません");
  }
  EXPECT_EQ(SizeOf(Form1.Picture1.GetPicture()), Size(2, 3)) << "the views keep what they showed";
  EXPECT_EQ(SizeOf(Form1.Image1.GetPicture()), Size(2, 3));
  forms::Unload(Form1);
}

class MemoryFailureTest : public ::testing::TestWithParam<Way> {};

TEST_P(MemoryFailureTest, EndsAsAnyFileThatCannotBeShown) {
  QTemporaryDir folder;
  QProcess child;
  StartChild(
      child, "MemoryFailureChild.*", folder.path(),
      {.unprivileged = false, .privateMounts = false, .environment = {QString("PIXMORA_TEST_WAY=") + GetParam().name}});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, MemoryFailureTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& row) { return std::string(row.param.name); });

}  // namespace
