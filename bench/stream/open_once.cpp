// bench_open_once FILE: one LoadPicture of FILE as the viewer loads a picture
// (on an offscreen screen), in a process of its own; prints its time in ms.
// cold_bench.py starts it after making the file cold, or after a pause.
#include <QGuiApplication>
#include <cstdio>

#include "bench_timing.h"
#include "platform/pictures/picture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const pixmora_bench::Clock::time_point start = pixmora_bench::Clock::now();
  const forms::Picture picture = forms::LoadPicture(argv[1]);
  std::printf("%.2f\n", pixmora_bench::Ms(pixmora_bench::Clock::now() - start));
  return picture.PixelWidth() > 0 ? 0 : 1;
}
