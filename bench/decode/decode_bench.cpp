// bench_decode: time and peak memory of LoadPicture on the large bitmaps a
// user meets, beside Qt's own reader (its allocation limit lifted), stb_image
// and the floor of copying the output size into fresh memory; and, after a
// pause each, LoadPicture and the first touch of fresh memory.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#include "fixture_writer.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"
#include "stb_image.h"

namespace {

using bmp_test::Bytes;

struct Case {
  const char* name;
  int width, height, bpp;
  std::uint32_t compression;
};

const Case kCases[] = {
    {"rgb24_8000x6000", 8000, 6000, 24, 0},   {"bitfields32_8000x6000", 8000, 6000, 32, 3},
    {"alpha32_8000x6000", 8000, 6000, 32, 6}, {"pal8_8000x6000", 8000, 6000, 8, 0},
    {"rle8_8000x6000", 8000, 6000, 8, 1},     {"pal1_4000x3000", 4000, 3000, 1, 0},
    {"rgb24_640x480", 640, 480, 24, 0},
};

// Photographs are noisy, drawings are runs: uncompressed cases get noise,
// the RLE case runs of 1 to 40 pixels with some literal stretches.
Bytes Generate(const Case& c) {
  bmp_test::BitmapHeaders headers;
  headers.width = c.width;
  headers.height = c.height;
  headers.bits_per_pixel = static_cast<std::uint16_t>(c.bpp);
  headers.compression = c.compression;
  // Bit fields, with an alpha mask for compression 6: noise in every
  // channel, so nearly every pixel is partly transparent.
  if (c.compression == 3 || c.compression == 6) {
    headers.masks[0] = 0xFF0000;
    headers.masks[1] = 0xFF00;
    headers.masks[2] = 0xFF;
    headers.masks[3] = c.compression == 6 ? 0xFF000000 : 0;
    headers.extra_masks = c.compression == 6 ? 4 : 3;
  }
  if (c.bpp <= 8)
    for (int i = 0; i < (1 << c.bpp); ++i)
      headers.palette.push_back({static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(255 - i),
                                 static_cast<std::uint8_t>(i * 13), 255});
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  Bytes pixels;
  if (c.compression == 1) {
    for (int y = 0; y < c.height; ++y) {
      int x = 0;
      while (x < c.width) {
        const std::uint32_t r = next();
        const int n = std::min<int>(1 + (r >> 8) % 40, c.width - x);
        if ((r & 7) == 0 && n >= 3) {
          pixels.push_back(0);
          pixels.push_back(static_cast<std::uint8_t>(n));
          for (int i = 0; i < n; ++i) pixels.push_back(static_cast<std::uint8_t>(next() >> 24));
          if (n & 1) pixels.push_back(0);
        } else {
          pixels.push_back(static_cast<std::uint8_t>(n));
          pixels.push_back(static_cast<std::uint8_t>(r >> 24));
        }
        x += n;
      }
      pixels.insert(pixels.end(), {0, 0});
    }
    pixels.insert(pixels.end(), {0, 1});
  } else {
    pixels.resize(bmp_test::RowBytes(c.width, c.bpp) * c.height);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
      const std::uint32_t r = next();
      std::memcpy(&pixels[i], &r, std::min<std::size_t>(4, pixels.size() - i));
    }
  }
  return bmp_test::AssembleBitmap(headers, pixels);
}

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

const std::string& PathOf(const Case& c) {
  static std::map<std::string, std::string> paths;
  auto it = paths.find(c.name);
  if (it == paths.end()) {
    const std::string path = Folder().filePath(QString(c.name) + ".bmp").toStdString();
    bmp_test::WriteFile(path, Generate(c));
    it = paths.emplace(c.name, path).first;
  }
  return it->second;
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
  return 0;
}

// Peak resident memory a call adds, as a multiple of `bytes`.
template <class F>
double PeakOver(std::size_t bytes, F&& f) {
  std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to now
  const long before = StatusKb("VmRSS:");
  f();
  return static_cast<double>(StatusKb("VmHWM:") - before) * 1024 / static_cast<double>(bytes);
}

std::size_t OutputBytes(const Case& c) { return static_cast<std::size_t>(c.width) * c.height * 4; }

void Ours(benchmark::State& state, const Case& c) {
  const std::string& path = PathOf(c);
  for (auto _ : state) {
    forms::Picture p = forms::LoadPicture(path);
    benchmark::DoNotOptimize(p.data()->stretched().constBits());
  }
  state.counters["peak_x_picture"] = PeakOver(OutputBytes(c), [&] { forms::LoadPicture(path); });
}

void QtReader(benchmark::State& state, const Case& c) {
  const QString path = QString::fromStdString(PathOf(c));
  QImageReader::setAllocationLimit(0);
  for (auto _ : state) {
    QImageReader reader(path, "bmp");
    QImage image = reader.read();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["peak_x_picture"] = PeakOver(OutputBytes(c), [&] { QImageReader(path, "bmp").read(); });
}

// Qt keeps 1- and 8-bit pictures as indexed images, a quarter of the
// memory or less, and expands them only when painted; this is the same read
// followed by the conversion to the format ours gives.
void QtReaderRgb32(benchmark::State& state, const Case& c) {
  const QString path = QString::fromStdString(PathOf(c));
  QImageReader::setAllocationLimit(0);
  auto load = [&] { return QImageReader(path, "bmp").read().convertToFormat(QImage::Format_RGB32); };
  for (auto _ : state) {
    QImage image = load();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["peak_x_picture"] = PeakOver(OutputBytes(c), load);
}

void Stb(benchmark::State& state, const Case& c) {
  const std::string& path = PathOf(c);
  bool read = true;
  auto load = [&] {
    int w, h, n;
    stbi_uc* p = stbi_load(path.c_str(), &w, &h, &n, 4);
    read = p != nullptr;
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
  };
  load();
  if (!read) {
    state.SkipWithError("stb_image cannot read this encoding");
    return;
  }
  for (auto _ : state) load();
  state.counters["peak_x_picture"] = PeakOver(OutputBytes(c), load);
}

void MemcpyFloor(benchmark::State& state, const Case& c) {
  const std::size_t n = OutputBytes(c);
  std::unique_ptr<char[]> source(new char[n]);
  std::memset(source.get(), 1, n);
  for (auto _ : state) {
    std::unique_ptr<char[]> fresh(new char[n]);
    std::memcpy(fresh.get(), source.get(), n);
    benchmark::DoNotOptimize(fresh.get());
  }
}

// What a fresh process pays, beside the warm loops above: each run starts
// after a pause (PIXMORA_BENCH_IDLE_S seconds, 5 unless set), in which this
// machine hands memory that stays free back to its host, so that the
// pages written next are fresh ones, as the first picture a user opens
// finds them.
int IdleSeconds() {
  const char* text = std::getenv("PIXMORA_BENCH_IDLE_S");
  return text ? std::atoi(text) : 5;
}

// Writing `bytes` of freshly mapped memory, asked to be huge pages or not,
// in a fresh process: a child forked for each run, which times itself.
void FirstTouch(benchmark::State& state, std::size_t bytes, bool huge) {
  for (auto _ : state) {
    ::sleep(static_cast<unsigned>(IdleSeconds()));
    int pipe[2];
    if (::pipe(pipe) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      const auto start = std::chrono::steady_clock::now();
      void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
      if (p == MAP_FAILED) ::_exit(1);
      if (huge) ::madvise(p, bytes, MADV_HUGEPAGE);
      std::memset(p, 1, bytes);
      benchmark::DoNotOptimize(static_cast<volatile char*>(p)[bytes / 2]);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      ::_exit(::write(pipe[1], &seconds, sizeof seconds) == sizeof seconds ? 0 : 1);
    }
    ::close(pipe[1]);
    double seconds = 0;
    const bool read = child > 0 && ::read(pipe[0], &seconds, sizeof seconds) == sizeof seconds;
    ::close(pipe[0]);
    if (child > 0) ::waitpid(child, nullptr, 0);
    if (!read) {
      state.SkipWithError("the child did not answer");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void OursAfterPause(benchmark::State& state, const Case& c) {
  const std::string& path = PathOf(c);
  forms::LoadPicture(path);  // the file into the page cache
  for (auto _ : state) {
    state.PauseTiming();
    ::sleep(static_cast<unsigned>(IdleSeconds()));
    state.ResumeTiming();
    forms::Picture p = forms::LoadPicture(path);
    benchmark::DoNotOptimize(p.data().get());
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  for (const Case& c : kCases) {
    std::vector<std::pair<const char*, void (*)(benchmark::State&, const Case&)>> contenders{
        {"ours", &Ours}, {"qt", &QtReader}, {"stb", &Stb}, {"memcpy", &MemcpyFloor}};
    if (c.bpp <= 8) contenders.insert(contenders.begin() + 2, {"qt_rgb32", &QtReaderRgb32});
    for (auto [who, fn] : contenders)
      benchmark::RegisterBenchmark((std::string(c.name) + "/" + who).c_str(), fn, c)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.5);
  }
  for (const Case& c : kCases)
    if (c.compression == 0 && c.bpp == 24)
      benchmark::RegisterBenchmark((std::string(c.name) + "/ours_after_pause").c_str(), OursAfterPause, c)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(3);
  for (std::size_t mb : {16, 32, 64, 192})
    for (bool huge : {false, true})
      benchmark::RegisterBenchmark(
          ("first_touch_" + std::to_string(mb) + "MB/" + (huge ? "huge_pages" : "ordinary_pages")).c_str(), FirstTouch,
          mb << 20, huge)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
