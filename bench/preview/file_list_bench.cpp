// bench_file_list [RUNS]: the preview's file list over a folder of 100,000
// entries (bitmaps named in mixed case and with numbers, other files, dot
// files and folders), against reading the folder's names with readdir and
// no sorting, measured alternately in the same run. Prints medians in
// milliseconds and the ratio.
#include <dirent.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_timing.h"
#include "platform/controls/file_list_box.h"

namespace {

using pixmora_bench::Clock;
using pixmora_bench::Median;
using pixmora_bench::Ms;

long CountWithReaddir(const QString& folder) {
  DIR* d = opendir(QFile::encodeName(folder).constData());
  if (!d) return -1;
  long n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  QTemporaryDir dir;
  const char* bitmapNames[] = {"IMG_%1.bmp", "scan%1.BMP", "Photo %1.Bmp"};
  int made = 0;
  for (int k = 0; made < 100'000; ++k, ++made) {
    QString name;
    if (k % 20 == 19)
      name = QString("notes%1.txt").arg(k);
    else if (k % 50 == 17)
      name = QString(".hidden%1.bmp").arg(k);
    else
      name = QString(bitmapNames[k % 3]).arg(k);
    if (k % 1000 == 999) {
      QDir(dir.path()).mkdir(QString("folder%1.bmp").arg(k));
      continue;
    }
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return 1;
  }

  std::vector<double> listing, readdirOnly;
  long listed = 0, entries = 0;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    forms::FileListBox list;
    list.Path(dir.path().toStdString() + "/");
    list.Pattern("*.bmp");
    list.Refresh();
    listed = list.ListCountLong();
    auto t1 = Clock::now();
    entries = CountWithReaddir(dir.path());
    auto t2 = Clock::now();
    listing.push_back(Ms(t1 - t0));
    readdirOnly.push_back(Ms(t2 - t1));
  }
  const double l = Median(listing), r = Median(readdirOnly);
  std::printf("folder of %ld entries, %ld listed, runs %d: FileListBox %.1f ms, readdir alone %.1f ms (%.1fx)\n",
              entries - 2, listed, runs, l, r, l / r);
  return 0;
}
