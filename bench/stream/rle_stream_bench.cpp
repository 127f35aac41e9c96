// bench_rle_stream [RUNS]: what a run-length encoded bitmap costs against
// the size of its stream, read as the viewer reads a picture larger than
// the screen (band by band). Two pairs, each a stream and one four times
// as long: end-of-line operations only, in sparse files whose holes read as
// them (4 x 2^26 and 4 x 2^28 pixels, 128 and 512 MB of stream), and runs
// and literals as drawings hold them (4000 x 3000 and 8000 x 6000). A cost
// linear in the stream makes each pair's ratio about 4. Medians in ms.
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "fixture_writer.h"
#include "platform/pictures/picture.h"

namespace {

using bmp_test::Bytes;
using pixmora_bench::Clock;

// Headers for an 8-bit RLE picture whose stream is `streamBytes` long.
bmp_test::BitmapHeaders Rle8Headers(int width, int height, std::size_t streamBytes) {
  bmp_test::BitmapHeaders headers;
  headers.width = width;
  headers.height = height;
  headers.bits_per_pixel = 8;
  headers.compression = 1;
  headers.size_image = static_cast<std::uint32_t>(streamBytes);
  for (int i = 0; i < 256; ++i)
    headers.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0, 255});
  return headers;
}

// Every row one end of line: the zeros of a hole. Only the headers are
// written; the file is then made as long as the stream.
bool WriteEndsOfLine(const std::string& path, int height) {
  const std::size_t stream = std::size_t{2} * static_cast<std::size_t>(height);
  const Bytes headers = bmp_test::AssembleBitmap(Rle8Headers(4, height, stream), {});
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, headers.data(), headers.size()) == static_cast<ssize_t>(headers.size()) &&
                  ::ftruncate(fd, static_cast<off_t>(headers.size() + stream)) == 0;
  ::close(fd);
  return ok;
}

// Runs of 1 to 40 pixels with some literal stretches, as drawings are.
void WriteDrawing(const std::string& path, int width, int height) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  Bytes stream;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      const std::uint32_t r = next();
      const int n = std::min<int>(1 + static_cast<int>((r >> 8) % 40), width - x);
      if ((r & 7) == 0 && n >= 3) {
        stream.insert(stream.end(), {0, static_cast<std::uint8_t>(n)});
        for (int i = 0; i < n; ++i) stream.push_back(static_cast<std::uint8_t>(next() >> 24));
        if (n & 1) stream.push_back(0);
      } else {
        stream.insert(stream.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(r >> 24)});
      }
      x += n;
    }
    stream.insert(stream.end(), {0, 0});
  }
  stream.insert(stream.end(), {0, 1});
  bmp_test::WriteFile(path, bmp_test::AssembleBitmap(Rle8Headers(width, height, stream.size()), stream));
}

double MedianLoad(const std::string& path, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const Clock::time_point start = Clock::now();
    const forms::Picture picture = forms::LoadPicture(path);
    times.push_back(pixmora_bench::Ms(Clock::now() - start));
    if (picture.PixelWidth() == 0) std::fprintf(stderr, "%s: no picture\n", path.c_str());
  }
  return pixmora_bench::Median(times);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir dir;
  auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
  if (!WriteEndsOfLine(path("eol1.bmp"), 1 << 26) || !WriteEndsOfLine(path("eol4.bmp"), 1 << 28)) {
    std::fprintf(stderr, "cannot write the sparse files\n");
    return 1;
  }
  WriteDrawing(path("drawing1.bmp"), 4000, 3000);
  WriteDrawing(path("drawing4.bmp"), 8000, 6000);
  std::printf("%-34s %10s %10s %6s\n", "stream", "1x ms", "4x ms", "ratio");
  const struct {
    const char *name, *one, *four;
  } pairs[] = {{"ends of line, 128 and 512 MB", "eol1.bmp", "eol4.bmp"},
               {"drawing, 4000x3000 and 8000x6000", "drawing1.bmp", "drawing4.bmp"}};
  for (const auto& pair : pairs) {
    const double one = MedianLoad(path(pair.one), runs), four = MedianLoad(path(pair.four), runs);
    std::printf("%-34s %10.1f %10.1f %6.2f\n", pair.name, one, four, four / one);
  }
  return 0;
}
