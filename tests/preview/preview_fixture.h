// The preview window loaded for real, offscreen, over folders of real bitmap
// files made for each test. File k of a folder (1-based, named imgk.bmp so
// that natural order is numeric order) is k pixels wide: a slot's picture
// tells which file it shows.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "loading/form1_fixture.h"
#include "platform/testing/testing.h"
#include "preview/form2.h"
#include "preview/preview_state.h"
#include "shell/form1.h"
#include "support/scripted_modal.h"

namespace pixmora_test {

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    Reset();
  }
  void TearDown() override {
    Reset();
    forms::testing::ResetProgramEnded();
  }
  static void Reset() {
    forms::Unload(pixmora::Form2);
    forms::Unload(pixmora::Form1);
    QApplication::processEvents();
    pixmora::FolderPath.clear();
    pixmora::ThumbPath = {};
    pixmora::PageStart = 0;
  }

  // A folder below the test folder ("" for the test folder itself), with its trailing '/'.
  std::string Folder(const QString& sub = {}) const {
    const QString path = sub.isEmpty() ? dir.path() : dir.path() + "/" + sub;
    QDir().mkpath(path);
    return path.toStdString() + "/";
  }
  // imgk.bmp, k pixels wide, for k = 1 to count.
  std::string MakeBitmaps(int count, const QString& sub = {}) {
    std::string folder = Folder(sub);
    for (int k = 1; k <= count; ++k) WriteBmp24(QString::fromStdString(folder) + QString("img%1.bmp").arg(k), k, 2);
    return folder;
  }
  static std::string SlotPathOf(const std::string& folder, int k) {
    return folder + "/img" + std::to_string(k) + ".bmp";
  }

  // What the open command does with the preview switch on.
  static void OpenPreview(const std::string& folder) {
    pixmora::FolderPath = folder;
    pixmora::Form2.Show();
  }

  static std::vector<int> VisibleSlots() {
    std::vector<int> visible;
    for (int i = 0; i <= 9; ++i)
      if (pixmora::Form2.Image1(i).Visible()) visible.push_back(i);
    return visible;
  }
  // The width of the picture in each visible slot, that is which file it shows.
  static std::vector<int> ShownFiles() {
    std::vector<int> files;
    for (int i : VisibleSlots()) files.push_back(pixmora::Form2.Image1(i).GetPicture().PixelWidth());
    return files;
  }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> v;
    for (int k = first; k <= last; ++k) v.push_back(k);
    return v;
  }
  static int FilledEntries() {
    int n = 0;
    for (const std::string& p : pixmora::ThumbPath) n += p.empty() ? 0 : 1;
    return n;
  }
  static bool NextEnabled() { return pixmora::Form2.Command1(0).Enabled(); }
  static bool PreviousEnabled() { return pixmora::Form2.Command1(1).Enabled(); }

  // A press of a paging button or a slot with the mouse, as the user makes
  // it: a disabled button or a hidden slot takes no click.
  static void ClickButton(int index) {
    QTest::mouseClick(forms::testing::NativeWidget(pixmora::Form2.Command1(index)), Qt::LeftButton);
  }
  static void ClickSlot(int index) {
    QTest::mouseClick(forms::testing::NativeWidget(pixmora::Form2.Image1(index)), Qt::LeftButton);
  }

  // Resizes the client area; at 96 DPI a pixel is 15 twips.
  static void ResizeClient(int width, int height) {
    QWidget* window = forms::testing::NativeWindow(pixmora::Form2);
    ASSERT_NE(window, nullptr);
    window->resize(width, height);
  }

  QTemporaryDir dir;
  ScriptedModal modal;
};

// File access as an ordinary user for as long as it lives, so that a file
// or folder without read permission really cannot be read. Root reads
// everything, so there the effective identity of the whole process, every
// thread of it, becomes nobody's (the C library changes all threads
// together; the real identity stays root, so it can change back); the
// test folders are opened to others for that. Anyone else is refused by
// the permissions alone.
class UnprivilegedFileAccess {
 public:
  explicit UnprivilegedFileAccess(const QTemporaryDir& dir) : root_(geteuid() == 0) {
    if (!root_) return;
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther);
    EXPECT_EQ(setegid(kNobody), 0);
    EXPECT_EQ(seteuid(kNobody), 0);
  }
  ~UnprivilegedFileAccess() {
    if (!root_) return;
    EXPECT_EQ(seteuid(0), 0);
    EXPECT_EQ(setegid(0), 0);
  }
  UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
  UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

 private:
  static constexpr uid_t kNobody = 65534;
  bool root_;
};

// Takes every permission from a file or folder.
inline void MakeUnreadable(const std::string& path) {
  ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(path), {})) << path;
}

}  // namespace pixmora_test
