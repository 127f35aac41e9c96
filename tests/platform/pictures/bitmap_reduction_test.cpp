// Reading a bitmap a band at a time in the file's order: every encoding
// gives the rows and the average a whole decode gives, whatever the band,
// and the file is read once, forward, in pieces that end on pages.
#include "platform/pictures/internal/bitmap_reduction.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fixture_cases.h"
#include "fixture_writer.h"
#include "platform/pictures/internal/embedded_profile.h"

namespace {

using bmp_test::Bytes;

// A file read as a file is: its bytes copied into the reader's scratch,
// each read noted.
class CopyingSource final : public bmp::ByteSource {
 public:
  struct Read {
    std::size_t offset, size;
  };

  explicit CopyingSource(const Bytes& bytes) : bytes_(bytes) {}
  std::size_t size() const noexcept override { return bytes_.size(); }
  std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t> scratch) const override {
    const std::size_t n = offset < bytes_.size() ? std::min(scratch.size(), bytes_.size() - offset) : 0;
    if (n > 0) std::memcpy(scratch.data(), bytes_.data() + offset, n);
    reads_.push_back({offset, n});
    return scratch.first(n);
  }
  const std::vector<struct Read>& reads() const { return reads_; }

 private:
  const Bytes& bytes_;
  mutable std::vector<struct Read> reads_;
};

struct Reduced {
  std::vector<std::uint32_t> overview, rows;
  bmp::Outcome outcome;
};

// Reduces `pixels` to half each way, top row first, as a whole picture is.
std::vector<std::uint32_t> HalvedWhole(const std::vector<std::uint32_t>& pixels, int width, int height) {
  const int outWidth = std::max(1, width / 2), outHeight = std::max(1, height / 2);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(outWidth) * outHeight);
  forms::AreaReduction reduction(width, height, outWidth, outHeight, out.data(), outWidth);
  for (int y = 0; y < height; ++y) reduction.AddRow(pixels.data() + static_cast<std::size_t>(y) * width);
  return out;
}

// The file's picture reduced to half each way in bands of `bandRows`, and
// every row as the bands handed it on (rows it never handed stay 0x55).
Reduced InBands(const bmp::ByteSource& file, const bmp::Layout& layout, int bandRows, bmp::DecodeOptions options = {},
                const forms::BandTransform& transform = {}) {
  const int outWidth = std::max(1, layout.width / 2), outHeight = std::max(1, layout.height / 2);
  const std::size_t width = static_cast<std::size_t>(layout.width);
  Reduced r;
  r.overview.assign(static_cast<std::size_t>(outWidth) * outHeight, 0x55555555u);
  r.rows.assign(width * layout.height, 0x55555555u);
  forms::AreaReduction reduction(layout.width, layout.height, outWidth, outHeight, r.overview.data(), outWidth);
  std::vector<std::uint32_t> band(width * bandRows);
  r.outcome = forms::ReduceInBands(
      file, layout, options, band.data(), bandRows, reduction,
      [&](int row, const std::uint32_t* pixels) {
        std::uint32_t* to = r.rows.data() + static_cast<std::size_t>(row) * width;
        if (pixels)
          std::copy_n(pixels, width, to);
        else
          std::fill_n(to, width, 0u);
      },
      transform);
  EXPECT_TRUE(reduction.done());
  return r;
}

// Every picture of the decoder's cases, compressed streams with deltas and
// ends of line that cross from one band into the next among them, read in
// bands of one row and more, through reads of a few bytes: a stream that
// goes on from where the last band left it must paint what a decode from
// its start paints, and rows reduced bottom first must average as top first.
TEST(ReduceInBands, GivesWhatAWholeDecodeGivesInBandsOfAnySize) {
  for (const bmp_test::FixtureCase& c : bmp_test::AllCases()) {
    if (c.expect != bmp_test::Expect::kPicture) continue;
    const CopyingSource file(c.file);
    const bmp::Inspection in = bmp::Inspect(file, std::size_t{1} << 30);
    if (in.error != bmp::Error::kNone || in.layout.encoding == bmp::Encoding::kEmbeddedJpeg ||
        in.layout.encoding == bmp::Encoding::kEmbeddedPng)
      continue;
    const std::vector<std::uint32_t> expected = HalvedWhole(c.pixels, c.width, c.height);
    for (const int bandRows : {1, 2, 3, 64}) {
      bmp::DecodeOptions options;
      options.bytes_per_read = 5;
      const Reduced got = InBands(file, in.layout, bandRows, options);
      ASSERT_EQ(got.outcome.error, bmp::Error::kNone) << c.name;
      EXPECT_EQ(got.rows, c.pixels) << c.name << " in bands of " << bandRows;
      EXPECT_EQ(got.overview, expected) << c.name << " in bands of " << bandRows;
      EXPECT_EQ(got.outcome.opaque, c.opaque) << c.name << " in bands of " << bandRows;
    }
  }
}

Bytes Bgr24(int width, int height, bool topDown) {
  bmp_test::BitmapHeaders hd;
  hd.width = width;
  hd.height = topDown ? -height : height;
  Bytes pixels(bmp_test::RowBytes(width, 24) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  return bmp_test::AssembleBitmap(hd, pixels);
}

// The hook sees each band's rows before the reduction and the rows handed
// on do, and sees every row once.
TEST(ReduceInBands, TransformsEveryBandBeforeItIsAveraged) {
  const Bytes bytes = Bgr24(9, 7, false);
  const CopyingSource file(bytes);
  const bmp::Inspection in = bmp::Inspect(file, std::size_t{1} << 30);
  ASSERT_EQ(in.error, bmp::Error::kNone);
  const int width = in.layout.width, height = in.layout.height;
  std::vector<std::uint32_t> inverted(static_cast<std::size_t>(width) * height);
  bmp::DecodeRows(file, in.layout, 0, height, {inverted.data(), static_cast<std::size_t>(width)});
  for (std::uint32_t& pixel : inverted) pixel ^= 0x00ffffffu;
  std::vector<int> seen(height, 0);
  const Reduced got = InBands(file, in.layout, 3, {}, [&](int firstRow, std::uint32_t* rows, int count) {
    for (int i = 0; i < count; ++i) ++seen[firstRow + i];
    for (std::size_t i = 0; i < static_cast<std::size_t>(count) * width; ++i) rows[i] ^= 0x00ffffffu;
  });
  EXPECT_EQ(seen, std::vector<int>(height, 1));
  EXPECT_EQ(got.rows, inverted);
  EXPECT_EQ(got.overview, HalvedWhole(inverted, width, height));
}

// An RLE8 stream of literal runs, rows of `width`, bottom up.
Bytes Rle8(int width, int height) {
  bmp_test::BitmapHeaders hd;
  hd.width = width;
  hd.height = height;
  hd.bits_per_pixel = 8;
  hd.compression = 1;
  hd.palette.assign(256, {});
  hd.clr_used = 256;
  Bytes stream;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 200) {
      const int n = std::min(200, width - x);
      stream.insert(stream.end(), {0, static_cast<std::uint8_t>(n)});
      for (int i = 0; i < n; ++i) stream.push_back(static_cast<std::uint8_t>(x + i + y));
    }
    stream.insert(stream.end(), {0, 0});
  }
  stream.insert(stream.end(), {0, 1});
  hd.size_image = static_cast<std::uint32_t>(stream.size());
  return bmp_test::AssembleBitmap(hd, stream);
}

// Each byte of the pixels is read once, forward, whatever the order of the
// rows and however the bands fall: the reads follow one another without a
// gap or an overlap, and all but those that end a band end on a page.
TEST(ReduceInBands, ReadsThePixelsOnceForwardInPagedPieces) {
  struct Row {
    std::string name;
    Bytes file;
    int bandRows;
  };
  const Row rows[] = {
      {"bottom-up", Bgr24(1001, 300, false), 7},
      {"top-down", Bgr24(1001, 300, true), 7},
      {"a row wider than a read", Bgr24(100000, 4, false), 1},
      {"run-length encoded", Rle8(1000, 400), 5},
  };
  for (const Row& row : rows) {
    const CopyingSource file(row.file);
    const bmp::Inspection in = bmp::Inspect(bmp::MemorySource(row.file), std::size_t{1} << 30);
    ASSERT_EQ(in.error, bmp::Error::kNone) << row.name;
    bmp::DecodeOptions options;
    options.bytes_per_read = 64 << 10;
    ASSERT_EQ(InBands(file, in.layout, row.bandRows, options).outcome.error, bmp::Error::kNone) << row.name;
    std::size_t next = in.layout.pixel_offset, unpaged = 0;
    for (const auto& read : file.reads()) {
      if (read.size == 0) continue;
      ASSERT_EQ(read.offset, next) << row.name;
      next = read.offset + read.size;
      unpaged += next % 4096 != 0;
    }
    EXPECT_EQ(next, row.file.size()) << row.name;
    const int bands = (in.layout.height + row.bandRows - 1) / row.bandRows;
    EXPECT_LE(unpaged, static_cast<std::size_t>(bands)) << row.name;
  }
}

// A bitmap the fuzzer found: 65536 x 196609 pixels declared, a few rows
// stored. In either order of its rows, a band that would run on past the
// stored rows stops where they end; the rest go to the reduction as
// transparent without being decoded or read.
TEST(ReduceInBands, StopsWhereADeclaredHugePictureIsCutShort) {
  QFile finding(PIXMORA_FINDINGS_DIR "/declared-huge-cut-short");
  ASSERT_TRUE(finding.open(QIODevice::ReadOnly));
  const QByteArray read = finding.readAll();
  for (const bool topDown : {false, true}) {
    Bytes bytes(read.begin(), read.end());
    if (topDown) {
      std::int32_t height = 0;
      std::memcpy(&height, &bytes[22], 4);
      height = -height;
      std::memcpy(&bytes[22], &height, 4);
    }
    const CopyingSource file(bytes);
    const bmp::Inspection in = bmp::Inspect(bmp::MemorySource(bytes), SIZE_MAX);
    ASSERT_EQ(in.error, bmp::Error::kNone);
    ASSERT_EQ(in.layout.top_down, topDown);
    const std::size_t width = static_cast<std::size_t>(in.layout.width);
    std::vector<std::uint32_t> overview(16 * 16), band(width * 16);
    forms::AreaReduction reduction(in.layout.width, in.layout.height, 16, 16, overview.data(), 16);
    std::vector<int> stored;
    int empty = 0;
    const bmp::Outcome outcome = forms::ReduceInBands(file, in.layout, {}, band.data(), 16, reduction,
                                                      [&](int row, const std::uint32_t* pixels) {
                                                        if (pixels)
                                                          stored.push_back(row);
                                                        else
                                                          ++empty;
                                                      });
    ASSERT_EQ(outcome.error, bmp::Error::kNone);
    EXPECT_FALSE(outcome.opaque);
    EXPECT_TRUE(reduction.done());
    const std::size_t rows = (bytes.size() - in.layout.pixel_offset + in.layout.row_bytes - 1) / in.layout.row_bytes;
    ASSERT_EQ(stored.size(), rows) << (topDown ? "top-down" : "bottom-up");
    EXPECT_EQ(stored.front(), topDown ? 0 : in.layout.height - 1);
    EXPECT_EQ(empty, in.layout.height - static_cast<int>(rows));
    std::size_t bytesRead = 0;
    for (const auto& r : file.reads()) bytesRead += r.size;
    EXPECT_LE(bytesRead, bytes.size());
  }
}

// The file's picture reduced to `outWidth` x `outHeight` on `threads`
// threads, with the rows handed on and how often each was handed on.
struct SideBySide {
  std::vector<std::uint32_t> overview, rows;
  std::vector<int> handed;
  bmp::Outcome outcome;
};

SideBySide OnThreads(const bmp::ByteSource& file, const bmp::Layout& layout, int outWidth, int outHeight, int bandRows,
                     int threads, const forms::BandTransform& transform) {
  const std::size_t width = static_cast<std::size_t>(layout.width);
  SideBySide r;
  r.overview.assign(static_cast<std::size_t>(outWidth) * outHeight, 0x55555555u);
  r.rows.assign(width * layout.height, 0x55555555u);
  r.handed.assign(static_cast<std::size_t>(layout.height), 0);
  forms::AreaReduction reduction(layout.width, layout.height, outWidth, outHeight, r.overview.data(), outWidth);
  std::vector<std::uint32_t> bands(width * bandRows * threads);
  bmp::DecodeOptions options;
  options.bytes_per_read = 4096;
  r.outcome = forms::ReduceInBands(
      file, layout, options, bands.data(), bandRows, reduction,
      [&](int row, const std::uint32_t* pixels) {
        ++r.handed[static_cast<std::size_t>(row)];
        std::uint32_t* to = r.rows.data() + static_cast<std::size_t>(row) * width;
        if (pixels)
          std::copy_n(pixels, width, to);
        else
          std::fill_n(to, width, 0u);
      },
      transform, threads);
  return r;
}

// Threads that each read a stretch of the file into reduced rows of their
// own write what one thread writes, bit for bit: where a source row falls
// between two reduced rows of different threads, in either order of the
// rows, through the vector and the exact averages, a colour profile on
// every band, and a file cut short inside a thread's stretch.
TEST(ReduceInBands, GivesOnManyThreadsWhatOneGives) {
  const QColorTransform toP3 = QColorSpace(QColorSpace::SRgb).transformationToColorSpace(QColorSpace::DisplayP3);
  struct Row {
    std::string name;
    Bytes file;
    int outWidth, outHeight, bandRows;
    forms::BandTransform transform;
  };
  Bytes cutShort = Bgr24(41, 211, false);
  cutShort.resize(cutShort.size() - 150 * bmp_test::RowBytes(41, 24) - 17);
  const Row rows[] = {
      {"bottom-up, rows split between threads", Bgr24(37, 211, false), 13, 29, 4, {}},
      {"top-down, rows split between threads", Bgr24(37, 211, true), 13, 29, 4, {}},
      {"rows passed through", Bgr24(37, 60, false), 11, 60, 3, {}},
      {"the exact average", Bgr24(500, 97, true), 13, 31, 5, {}},
      {"through a profile", Bgr24(37, 211, false), 13, 29, 4, forms::BandsThroughProfile(toP3, 37)},
      {"cut short", cutShort, 17, 53, 6, {}},
  };
  for (const Row& row : rows) {
    const bmp::MemorySource file(row.file);
    const bmp::Inspection in = bmp::Inspect(file, std::size_t{1} << 30);
    ASSERT_EQ(in.error, bmp::Error::kNone) << row.name;
    const SideBySide one = OnThreads(file, in.layout, row.outWidth, row.outHeight, row.bandRows, 1, row.transform);
    ASSERT_EQ(one.outcome.error, bmp::Error::kNone) << row.name;
    EXPECT_EQ(one.handed, std::vector<int>(static_cast<std::size_t>(in.layout.height), 1)) << row.name;
    for (const int threads : {2, 3, 7}) {
      const SideBySide many =
          OnThreads(file, in.layout, row.outWidth, row.outHeight, row.bandRows, threads, row.transform);
      ASSERT_EQ(many.outcome.error, bmp::Error::kNone) << row.name << " on " << threads;
      EXPECT_EQ(many.overview, one.overview) << row.name << " on " << threads;
      EXPECT_EQ(many.rows, one.rows) << row.name << " on " << threads;
      EXPECT_EQ(many.handed, one.handed) << row.name << " on " << threads;
      EXPECT_EQ(many.outcome.opaque, one.outcome.opaque) << row.name << " on " << threads;
    }
  }
}

// Memory running out in a hook on another thread reaches the caller, as it
// does on one thread, once every thread has ended: it must not end the
// program.
TEST(ReduceInBands, ThrowsWhatAThreadThrowsOnTheCallersThread) {
  const Bytes bytes = Bgr24(37, 211, false);
  const bmp::MemorySource file(bytes);
  const bmp::Inspection in = bmp::Inspect(file, std::size_t{1} << 30);
  ASSERT_EQ(in.error, bmp::Error::kNone);
  // Bottom-up: the last thread reads the picture's top rows.
  const forms::BandTransform failing = [](int firstRow, std::uint32_t*, int) {
    if (firstRow < 10) throw std::bad_alloc();
  };
  EXPECT_THROW(OnThreads(file, in.layout, 13, 29, 4, 3, failing), std::bad_alloc);
}

}  // namespace
