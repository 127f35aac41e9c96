// bench_preview [RUNS [large|small]]: a page change of the preview window (Command1_Click,
// which starts the reads, and the repaint of the ten slots, which waits for
// them) over ten 24-bit 8000x3000 bitmaps and
// over ten 640x480 ones, against ten QImageReader reads of the same files
// one after another (allocation limit lifted) and ten LoadPicture calls one
// after another, measured alternately in the same run. Then the peak memory
// of a page of the large pictures above the main window alone.
// Prints medians in milliseconds and the ratios.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "platform/pictures/native/heap_policy.h"
#include "platform/pictures/picture.h"
#include "platform/pictures/thumbnail_loader.h"
#include "platform/testing/testing.h"
#include "preview/form2.h"
#include "preview/preview_state.h"
#include "shell/form1.h"
#include "support/scripted_modal.h"
#include "support/test_env.h"

namespace {

using preview_bench::Clock;
using preview_bench::Median;
using preview_bench::Ms;

// A 24-bit bitmap unlike its siblings: gradients, a diagonal pattern and a
// seed of its own, so that no two files of a page share pages in memory.
bool WriteBitmap(const QString& path, int width, int height, int seed) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<uchar>(x * 255 / width + seed * 23);
      row[3 * x + 1] = static_cast<uchar>(y * 255 / height);
      row[3 * x + 2] = static_cast<uchar>(((x + seed) / 4 + y / 4) % 2 * 255);
    }
  }
  return image.save(path, "BMP");
}

// Kilobytes from /proc/self/status: VmRSS now, VmHWM the peak since the
// last ResetPeak.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Case {
  int width, height, runs;
};

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  pixmora_test::UsePrivateFolders(home.path());
  QApplication app(argc, argv);
  forms::KeepHeapForPictures();  // as the program does at start-up
  const int runsOverride = argc > 1 ? std::atoi(argv[1]) : 0;
  const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
  QImageReader::setAllocationLimit(0);
  pixmora_test::ScriptedModal modal;

  forms::Load(pixmora::Form1);
  pixmora::Form1.Show();
  if (!QTest::qWaitForWindowExposed(forms::testing::NativeWindow(pixmora::Form1))) return 1;
  std::printf("platform %s, %u hardware threads\n", qPrintable(QGuiApplication::platformName()),
              std::thread::hardware_concurrency());

  for (const Case c : {Case{8000, 3000, 11}, Case{640, 480, 31}}) {
    if ((only == "large" && c.width < 8000) || (only == "small" && c.width >= 8000)) continue;
    const int runs = runsOverride > 0 ? runsOverride : c.runs;
    // Twenty files: each page change shows ten of them, forward and back.
    const QString folder = home.filePath(QString("pictures_%1x%2").arg(c.width).arg(c.height));
    QDir().mkpath(folder);
    std::vector<std::vector<std::string>> pages(2);
    for (int k = 0; k < 20; ++k) {
      const QString path = folder + QString("/p%1.bmp").arg(k + 1);
      if (!WriteBitmap(path, c.width, c.height, k)) return 1;
      pages[k / 10].push_back(path.toStdString());
    }
    for (const auto& page : pages)
      for (const std::string& path : page) forms::LoadPicture(path);  // into the page cache

    // The main window alone, then the preview on a page of these pictures.
    QApplication::processEvents();
    const long mainWindowKb = StatusKb("VmRSS:");
    ResetPeak();
    pixmora::FolderPath = folder.toStdString() + "/";
    pixmora::Form2.Show();
    QWidget* preview = forms::testing::NativeWindow(pixmora::Form2);
    if (!QTest::qWaitForWindowExposed(preview)) return 1;
    preview->repaint();
    pixmora::Form2.Command1_Click(0);
    preview->repaint();
    pixmora::Form2.Command1_Click(1);
    preview->repaint();
    const long peakKb = StatusKb("VmHWM:"), heldKb = StatusKb("VmRSS:");

    std::vector<double> change, changePaint, qtReads, loads, loader, loaderSequential;
    for (int i = 0; i < runs; ++i) {
      const std::vector<std::string>& shown = pages[pixmora::PageStart == 0 ? 1 : 0];
      auto t0 = Clock::now();
      pixmora::Form2.Command1_Click(pixmora::PageStart == 0 ? 0 : 1);
      auto t1 = Clock::now();
      preview->repaint();
      auto t2 = Clock::now();
      for (const std::string& path : shown) {
        QImageReader reader(QString::fromStdString(path));
        const QImage image = reader.read();
        if (image.isNull()) return 1;
      }
      auto t3 = Clock::now();
      for (const std::string& path : shown) forms::LoadPicture(path);
      auto t4 = Clock::now();
      {
        std::vector<forms::Picture> thumbnails;
        for (const std::string& path : shown) thumbnails.push_back(forms::LoadThumbnail(path));
        for (const forms::Picture& thumbnail : thumbnails) thumbnail.IsEmpty();  // waits for its pixels
      }
      auto t5 = Clock::now();
      for (const std::string& path : shown) forms::LoadThumbnail(path).IsEmpty();  // each waited for at once
      auto t6 = Clock::now();
      loader.push_back(Ms(t5 - t4));
      loaderSequential.push_back(Ms(t6 - t5));
      change.push_back(Ms(t1 - t0));
      changePaint.push_back(Ms(t2 - t0));
      qtReads.push_back(Ms(t3 - t2));
      loads.push_back(Ms(t4 - t3));
    }
    const double p = Median(changePaint), q = Median(qtReads), l = Median(loads);
    std::printf(
        "ten %dx%d, runs %d: page change %.1f ms, with repaint %.1f ms (loader alone %.1f ms, one file after another "
        "%.1f ms) | "
        "ten QImageReader reads %.1f ms (%.1fx) | ten LoadPicture %.1f ms (%.1fx)\n",
        c.width, c.height, runs, Median(change), p, Median(loader), Median(loaderSequential), q, q / p, l, l / p);
    std::printf("  memory: main window alone %.1f MB, peak with the preview %.1f MB (+%.1f MB), held after %.1f MB\n",
                mainWindowKb / 1024.0, peakKb / 1024.0, (peakKb - mainWindowKb) / 1024.0, heldKb / 1024.0);
    std::fflush(stdout);
    forms::Unload(pixmora::Form2);
    QApplication::processEvents();
    QDir(folder).removeRecursively();
  }
  forms::Unload(pixmora::Form1);
  return 0;
}
