// The main window loaded for real, offscreen, with the modal seam scripted,
// a fresh settings file and a folder of real bitmap files for each test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWidget>
#include <string>
#include <utility>

#include "platform/testing/testing.h"
#include "preview/form2.h"
#include "preview/preview_state.h"
#include "settings/viewer_settings.h"
#include "shell/form1.h"
#include "support/scripted_modal.h"
#include "support/test_env.h"

namespace pixmora_test {

// A plain bottom-up 24-bit bitmap of one colour; the size tells pictures apart.
inline void WriteBmp24(const QString& path, int width, int height, unsigned rgb = 0x3366cc) {
  const int rowSize = (width * 3 + 3) & ~3;
  QByteArray bytes;
  auto le = [&](quint32 v, int n) {
    for (int i = 0; i < n; ++i) bytes.append(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  bytes.append("BM");
  le(54 + rowSize * height, 4);
  le(0, 4);
  le(54, 4);
  le(40, 4);
  le(width, 4);
  le(height, 4);
  le(1, 2);
  le(24, 2);
  for (int i = 0; i < 6; ++i) le(0, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) le(((rgb & 0xff) << 16) | (rgb & 0xff00) | (rgb >> 16), 3);
    for (int p = width * 3; p < rowSize; ++p) bytes.append('\0');
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

inline void WriteText(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(content);
}

// Drops `mime` on `view` as the toolkit delivers a drop: only to the widget
// that accepted the drag's entry.
inline void DropOn(const forms::Control& view, QMimeData& mime) {
  QWidget* target = forms::testing::NativeWidget(view);
  ASSERT_NE(target, nullptr);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

using Size = std::pair<int, int>;
inline Size SizeOf(const forms::Picture& picture) { return {picture.PixelWidth(), picture.PixelHeight()}; }

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    forms::Unload(pixmora::Form2);
    forms::Unload(pixmora::Form1);
    QFile::remove(SettingsFilePath());
    pixmora::FolderPath.clear();
  }

  void TearDown() override {
    forms::Unload(pixmora::Form2);
    forms::Unload(pixmora::Form1);
    forms::testing::ResetProgramEnded();
  }

  // A new run of the main window: what it reads from the settings comes back.
  void LoadMainWindow() {
    forms::Load(pixmora::Form1);
    pixmora::Form1.Show();
  }
  void RestartMainWindow() {
    forms::Unload(pixmora::Form2);
    forms::Unload(pixmora::Form1);
    pixmora::FolderPath.clear();
    LoadMainWindow();
  }

  std::string Path(const QString& name) const { return QDir(dir.path()).filePath(name).toStdString(); }
  QString QPath(const QString& name) const { return QDir(dir.path()).filePath(name); }
  std::string Folder() const { return dir.path().toStdString() + "/"; }

  Size Shown1() const { return SizeOf(pixmora::Form1.Picture1.GetPicture()); }
  Size ShownImage() const { return SizeOf(pixmora::Form1.Image1.GetPicture()); }

  QTemporaryDir dir;
  ScriptedModal modal;
};

}  // namespace pixmora_test
