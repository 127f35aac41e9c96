// bench_open [RUNS [full]]: the Open command's whole path (both loads and the
// repaint of the visible view) against one LoadPicture of the same file, measured
// alternately in the same run, in Image mode (stretched) and Picture mode.
// Prints medians in milliseconds and the ratio of the path to one decode.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/pictures/native/heap_policy.h"
#include "platform/testing/testing.h"
#include "shell/form1.h"
#include "support/scripted_modal.h"
#include "support/test_env.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A bottom-up 24-bit bitmap with smooth gradients and fine stripes, so that
// scaling it down has real work to do.
bool WriteBitmap(const QString& path, int width, int height) {
  const int rowSize = (width * 3 + 3) & ~3;
  const quint32 dataSize = static_cast<quint32>(rowSize) * height;
  QByteArray header(54, '\0');
  auto put = [&](int at, quint32 v, int n) {
    for (int i = 0; i < n; ++i) header[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  header[0] = 'B';
  header[1] = 'M';
  put(2, 54 + dataSize, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, dataSize, 4);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(header);
  QByteArray row(rowSize, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<char>(x * 255 / width);
      row[3 * x + 1] = static_cast<char>(y * 255 / height);
      row[3 * x + 2] = static_cast<char>(((x / 3 + y / 3) % 2) * 255);
    }
    if (file.write(row) != rowSize) return false;
  }
  return true;
}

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
  // bench_open RUNS full: the window as large as the screen, as when maximised.
  const bool fullScreen = argc > 2 && QByteArray(argv[2]) == "full";

  pixmora_test::ScriptedModal modal;
  forms::Load(pixmora::Form1);
  pixmora::Form1.Show();
  QWidget* window = forms::testing::NativeWindow(pixmora::Form1);
  if (!QTest::qWaitForWindowExposed(window)) return 1;
  if (fullScreen) {
    pixmora::Form1.Left(0);
    pixmora::Form1.Top(0);
    pixmora::Form1.Width(forms::Screen.Width());
    pixmora::Form1.Height(forms::Screen.Height());
    QTest::qWait(200);
  }
  std::printf("platform %s, window %dx%d\n", qPrintable(QGuiApplication::platformName()), window->width(),
              window->height());

  for (const Case c : {Case{640, 480, 41}, Case{1920, 1080, 21}, Case{8000, 6000, 11}}) {
    const int runs = runsOverride > 0 ? runsOverride : c.runs;
    const QString path = home.filePath(QString("bench_%1x%2.bmp").arg(c.width).arg(c.height));
    if (!WriteBitmap(path, c.width, c.height)) return 1;
    forms::LoadPicture(path.toStdString());  // into the page cache
    for (const bool stretched : {true, false}) {
      if (stretched)
        pixmora::Form1.mnuImage_Click();
      else
        pixmora::Form1.mnuPicture_Click();
      // What a new picture makes the window paint: the visible view, not the menu bar.
      QWidget* view = forms::testing::NativeWidget(stretched ? static_cast<const forms::Control&>(pixmora::Form1.Image1)
                                                             : pixmora::Form1.Picture1);
      QTest::qWait(50);
      std::vector<double> decode, path_, paint, reload;
      for (int i = 0; i < runs; ++i) {
        // The views let go of the last run's pixels first, as a new picture
        // replaces them.
        pixmora::Form1.Picture1.SetPicture({});
        pixmora::Form1.Image1.SetPicture({});
        auto t0 = Clock::now();
        { forms::Picture p = forms::LoadPicture(path.toStdString()); }
        auto t1 = Clock::now();
        modal.openAnswers.push_back(path.toStdString());
        // Through the dispatch point, as the menu calls it: the two loads of
        // one command share one decode.
        forms::Dispatch([] { pixmora::Form1.mnuOpen_Click(); });
        view->repaint();
        auto t3 = Clock::now();
        view->repaint();  // the picture once more, as after an expose
        auto t4 = Clock::now();
        // A cancel shows the chosen file again: the same loads and paint
        // without the folder being stored, read anew as any later command.
        forms::Dispatch([] { pixmora::Form1.mnuOpen_Click(); });
        view->repaint();
        auto t5 = Clock::now();
        decode.push_back(Ms(t1 - t0));
        reload.push_back(Ms(t5 - t4));
        path_.push_back(Ms(t3 - t1));
        paint.push_back(Ms(t4 - t3));
      }
      const double d = Median(decode), p = Median(path_);
      const double r = Median(reload);
      std::printf(
          "%5dx%-5d %-7s runs %2d  decode %7.2f ms  open+paint %7.2f ms (%.2fx)  cancel+paint %7.2f ms (%.2fx)  "
          "repaint %.2f ms\n",
          c.width, c.height, stretched ? "Image" : "Picture", runs, d, p, p / d, r, r / d, Median(paint));
      std::fflush(stdout);
    }
    pixmora::Form1.Picture1.SetPicture({});
    pixmora::Form1.Image1.SetPicture({});
    QFile::remove(path);
  }
  forms::Unload(pixmora::Form1);
  return 0;
}
