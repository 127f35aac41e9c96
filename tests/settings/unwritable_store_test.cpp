// A store the user may not write (a read-only file, a read-only folder) or
// read: no crash, the file stays as it was, and the View menu still does what
// it was asked in the running window. Runs as nobody, since root ignores
// file permissions.
#include <gtest/gtest.h>
#include <pwd.h>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/forms.h"
#include "platform/testing/testing.h"
#include "settings/viewer_settings.h"
#include "shell/form1.h"
#include "support/child_test.h"
#include "support/scripted_modal.h"
#include "support/store_folder.h"

namespace settings = pixmora::settings;
using pixmora::Form1;
using pixmora_test::FileBytes;
using pixmora_test::SettingsFileIn;

namespace {

// Qt on Unix folds the Owner and User bits into the same owner mode bit, so this is mode 0444.
constexpr QFileDevice::Permissions kReadOnly =
    QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Mode 0555: without the execute bits the files inside could not be reached at all, and the row
// would no longer be about writing.
constexpr QFileDevice::Permissions kReadOnlyFolder =
    kReadOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
constexpr QFileDevice::Permissions kWritable = kReadOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions kWritableFolder = kReadOnlyFolder | QFileDevice::WriteOwner | QFileDevice::WriteUser;
constexpr QFileDevice::Permissions kNoAccess = {};

// One way to lock the store: the mode of Pixmora.conf, the mode of the Pixmora folder around it,
// and whether the child can still read the file.
struct LockRow {
  const char* name;
  QFileDevice::Permissions file;
  QFileDevice::Permissions folder;
  bool readable;
};

class UnwritableStoreTest : public ::testing::TestWithParam<LockRow> {};

// The part that runs in the child, as the unprivileged user.
CHILD_TEST(UnwritableStoreChild, ViewMenuWorksAndTheFileStaysAsItWas) {
  const QString folder = pixmora_test::ChildFolder();
  pixmora_test::UseSettingsFolder(folder);
  const QString file = SettingsFileIn(folder);
  const QByteArray before = FileBytes(file);
  // An unset variable reads as 0, so the child expects a readable file only when the parent passed
  // 1.
  const bool readable = qEnvironmentVariableIntValue("PIXMORA_TEST_READABLE") != 0;

  settings::Write(settings::Folder, "/somewhere/");
  // What the file holds still counts, and so does what this run chose.
  EXPECT_EQ(settings::Read(settings::Target), readable ? "Picture" : "Image");
  // In the unreadable case even the value written just above is expected to read back as empty.
  EXPECT_EQ(settings::Read(settings::Folder), readable ? "/somewhere/" : "");

  // In place before the window is shown, so that a message box would be recorded instead of
  // blocking the child.
  pixmora_test::ScriptedModal modal;
  Form1.Show();
  auto click = [](forms::Menu& item) { forms::testing::NativeAction(item)->trigger(); };
  click(Form1.mnuImage);
  EXPECT_TRUE(Form1.mnuImage.Checked());
  EXPECT_FALSE(Form1.mnuPicture.Checked());
  EXPECT_TRUE(Form1.Image1.Visible());
  EXPECT_FALSE(Form1.Picture1.Visible());
  EXPECT_FLOAT_EQ(Form1.Image1.Width(), Form1.ScaleWidth());
  click(Form1.mnuPicture);
  EXPECT_TRUE(Form1.mnuPicture.Checked());
  EXPECT_FALSE(Form1.mnuImage.Checked());
  EXPECT_TRUE(Form1.Picture1.Visible());
  EXPECT_FALSE(Form1.Image1.Visible());
  // Only the flip is checked, whatever state the preview switch started in.
  const bool previewWas = Form1.mnuPreview.Checked();
  click(Form1.mnuPreview);
  EXPECT_NE(Form1.mnuPreview.Checked(), previewWas);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(modal.messages.empty()) << modal.messages.front().prompt;
  // Unloading comes before the file is compared, so that anything closing the window might write
  // is covered too.
  forms::Unload(Form1);
  QApplication::processEvents();

  EXPECT_EQ(FileBytes(file), before);
  // Hidden entries count as well, since lock and temporary files often have dot names; the one
  // file allowed is Pixmora.conf.
  EXPECT_EQ(QDir(folder + "/Pixmora").entryList(QDir::Files | QDir::Hidden).size(), 1)
      << "no lock or temporary file left";
}

// The parent prepares and locks the store, and UnwritableStoreChild does the checking in a second
// process; its exit and its output are the result here.
TEST_P(UnwritableStoreTest, AsAnOrdinaryUser) {
  const LockRow& row = GetParam();
  QTemporaryDir root;
  const QString folder = root.path();
  // Picture differs from the Image that an unreadable store gives, so the child can tell whether
  // the file was read.
  pixmora_test::WriteFileBytes(SettingsFileIn(folder), "[Setting]\nTarget=Picture\nPreview=Off\n");
  // The child's user must own the files, or a plain "others" bit would decide.
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    for (const QString& path : {folder, folder + "/Pixmora", SettingsFileIn(folder)})
      ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0) << path.toStdString();
  }
  QFile::setPermissions(folder, kWritableFolder);
  QFile::setPermissions(SettingsFileIn(folder), row.file);
  QFile::setPermissions(folder + "/Pixmora", row.folder);

  QProcess child;
  pixmora_test::StartChild(
      child, "UnwritableStoreChild.*", folder,
      {.unprivileged = true, .environment = {QString("PIXMORA_TEST_READABLE=%1").arg(row.readable ? 1 : 0)}});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A filter that matches no test can also end with code 0, so the output must show that the one
  // child test ran.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

  // Entries can be removed only from a writable folder, so the modes are put back before
  // QTemporaryDir cleans up.
  QFile::setPermissions(folder + "/Pixmora", kWritableFolder);
  QFile::setPermissions(SettingsFileIn(folder), kWritable);
}

// A read-only file in a writable folder could still be replaced by renaming another over it; in a
// read-only folder the file itself can be written, but nothing can be created beside it.
INSTANTIATE_TEST_SUITE_P(Permissions, UnwritableStoreTest,
                         ::testing::Values(LockRow{"ReadOnlyFile", kReadOnly, kWritableFolder, true},
                                           LockRow{"ReadOnlyFolder", kWritable, kReadOnlyFolder, true},
                                           LockRow{"UnreadableFile", kNoAccess, kWritableFolder, false}),
                         [](const ::testing::TestParamInfo<LockRow>& row) { return std::string(row.param.name); });

}  // namespace
