// Area averaging row by row: each reduced pixel is the average of the area
// it covers, partly covered pixels counted by their share, and each reduced
// row is written as soon as the rows it covers have come.
#include "platform/pictures/internal/area_reduction.h"

#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"

namespace {

constexpr std::uint32_t kUnwritten = 0x12345678u;

std::uint32_t Grey(std::uint32_t level) { return 0xff000000u | level << 16 | level << 8 | level; }

// Feeds `pixels` (width x height, top row first) through the reduction,
// each row from an allocation of its own, so that under the sanitizer a
// read past a row's right edge stops the test.
std::vector<std::uint32_t> Reduce(const std::vector<std::uint32_t>& pixels, int width, int height, int outWidth,
                                  int outHeight) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(outWidth) * outHeight, kUnwritten);
  forms::AreaReduction reduction(width, height, outWidth, outHeight, out.data(), outWidth);
  for (int y = 0; y < height; ++y) {
    const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
    const std::vector<std::uint32_t> row(first, first + width);
    reduction.AddRow(row.data());
  }
  EXPECT_TRUE(reduction.done());
  return out;
}

// Worked by hand: three pixels onto two, the middle one split in halves;
// three rows onto two likewise, and one-pixel stripes onto half as many.
TEST(AreaReduction, AveragesTheAreaEachPixelCovers) {
  struct Row {
    std::string name;
    int width, height, outWidth, outHeight;
    std::vector<std::uint32_t> pixels, expected;
  };
  const Row rows[] = {
      {"three across onto two", 3, 1, 2, 1, {Grey(0), Grey(90), Grey(180)}, {Grey(30), Grey(150)}},
      {"three down onto two", 1, 3, 1, 2, {Grey(0), Grey(90), Grey(180)}, {Grey(30), Grey(150)}},
      {"stripes onto half",
       6,
       1,
       3,
       1,
       {Grey(0), Grey(255), Grey(0), Grey(255), Grey(0), Grey(255)},
       std::vector<std::uint32_t>(3, Grey(128))},
      {"a square onto one pixel", 2, 2, 1, 1, {Grey(10), Grey(20), Grey(30), Grey(40)}, {Grey(25)}},
      // Transparent pixels count with their alpha: the colour stays no
      // brighter than the alpha, as premultiplied pixels must be.
      {"half transparent", 2, 1, 1, 1, {0xffffffffu, 0x00000000u}, {0x80808080u}},
      {"a side kept as it is", 2, 2, 2, 1, {Grey(0), Grey(100), Grey(50), Grey(200)}, {Grey(25), Grey(150)}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Reduce(row.pixels, row.width, row.height, row.outWidth, row.outHeight), row.expected) << row.name;
}

struct Size {
  int width, height, outWidth, outHeight;
};

std::ostream& operator<<(std::ostream& out, const Size& s) {
  return out << s.width << "x" << s.height << " onto " << s.outWidth << "x" << s.outHeight;
}

// Each channel of `got` within a level of the average of the area its pixel
// covers, worked out from the definition.
void ExpectTheAverageOfTheCoveredArea(const std::vector<std::uint32_t>& pixels, const Size& s,
                                      const std::vector<std::uint32_t>& got) {
  ASSERT_EQ(got.size(), static_cast<std::size_t>(s.outWidth) * s.outHeight) << s;
  // How much of source pixel p output pixel j covers, in source pixels.
  auto overlap = [](int from, int to, int j, int p) {
    const double start = static_cast<double>(j) * from / to, end = static_cast<double>(j + 1) * from / to;
    return std::max(0.0, std::min<double>(end, p + 1) - std::max<double>(start, p));
  };
  for (int oy = 0; oy < s.outHeight; ++oy)
    for (int ox = 0; ox < s.outWidth; ++ox) {
      double sums[4] = {0, 0, 0, 0}, area = 0;
      for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
          const double w = overlap(s.height, s.outHeight, oy, y) * overlap(s.width, s.outWidth, ox, x);
          for (int c = 0; c < 4; ++c) sums[c] += w * (pixels[y * s.width + x] >> (8 * c) & 255);
          area += w;
        }
      const std::uint32_t px = got[oy * s.outWidth + ox];
      for (int c = 0; c < 4; ++c)
        ASSERT_NEAR(static_cast<double>(px >> (8 * c) & 255), sums[c] / area, 1.0)
            << s << ", pixel " << ox << "," << oy << " channel " << c;
    }
}

// Against the definition, in exact fractions of a pixel, on irregular
// premultiplied pixels and sizes that split pixels every which way.
TEST(AreaReduction, MatchesTheAverageOfTheCoveredArea) {
  for (const Size s : {Size{7, 5, 3, 2}, Size{100, 37, 17, 36}, Size{5, 9, 4, 1}, Size{64, 64, 64, 7}}) {
    std::vector<std::uint32_t> pixels;
    std::uint32_t seed = 7;
    for (int i = 0; i < s.width * s.height; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t a = seed >> 24, r = (seed >> 16 & 255) * a / 255, g = (seed >> 8 & 255) * a / 255,
                          b = (seed & 255) * a / 255;
      pixels.push_back(a << 24 | r << 16 | g << 8 | b);
    }
    ExpectTheAverageOfTheCoveredArea(pixels, s, Reduce(pixels, s.width, s.height, s.outWidth, s.outHeight));
  }
}

// A flat colour is its own average, whatever the sizes: every share of
// every split pixel, and every rounding, must add up to it exactly. Sizes
// for both of the reduction's ways of summing (spans of up to 15 pixels and
// wider ones), whole ratios and ratios that split pixels.
TEST(AreaReduction, AFlatColourComesOutExactly) {
  const Size sizes[] = {{6, 4, 3, 2},   {7, 5, 3, 2},       {100, 37, 17, 36},  {641, 479, 300, 240}, {999, 7, 96, 7},
                        {1, 700, 1, 3}, {1000, 1000, 3, 7}, {4097, 33, 64, 32}, {34, 34, 33, 33},     {5, 9, 4, 1}};
  const std::uint32_t colours[] = {Grey(255), Grey(0), Grey(128), 0xff010203u, 0xfffefdfcu, 0x80402010u, 0x01010101u};
  for (const Size& s : sizes)
    for (const std::uint32_t colour : colours) {
      const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(s.width) * s.height, colour);
      const std::vector<std::uint32_t> got = Reduce(pixels, s.width, s.height, s.outWidth, s.outHeight);
      const auto off = std::find_if(got.begin(), got.end(), [&](std::uint32_t p) { return p != colour; });
      EXPECT_EQ(off, got.end()) << s << ", colour " << std::hex << colour << ": pixel " << std::dec
                                << (off - got.begin()) << " is " << std::hex << (off != got.end() ? *off : 0);
    }
}

// Every narrow width onto every narrower one: the vector path gathers a
// fixed number of pixels for each reduced one, and where a span ends at the
// row's right edge it must start that many before it, never read past it
// (the sanitizer's build of these tests sees any such read).
TEST(AreaReduction, GathersNothingPastARowsRightEdge) {
  const std::uint32_t colour = 0xff336699u;
  for (int width = 1; width <= 48; ++width)
    for (int outWidth = 1; outWidth <= width; ++outWidth)
      for (const int outHeight : {1, 2, 3}) {
        const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * 3, colour);
        EXPECT_EQ(Reduce(pixels, width, 3, outWidth, outHeight),
                  std::vector<std::uint32_t>(static_cast<std::size_t>(outWidth) * outHeight, colour))
            << width << " onto " << outWidth << " across, 3 onto " << outHeight << " down";
      }
}

// A bitmap the fuzzer found, reduced as the preview reduced it: 34 rows
// onto 33, where each reduced row covers little more than one. With
// the shares of split pixels rounded to 1/256 of a pixel, a reduced pixel
// there came out more than a level off.
TEST(AreaReduction, StaysWithinALevelWhereAPixelCoversLittleMoreThanOne) {
  QFile finding(PIXMORA_FINDINGS_DIR "/thirty-four-rows-onto-thirty-three");
  ASSERT_TRUE(finding.open(QIODevice::ReadOnly));
  const QByteArray bytes = finding.readAll();
  const bmp::MemorySource file(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
  const bmp::Inspection in = bmp::Inspect(file, std::size_t{1} << 30);
  ASSERT_EQ(in.error, bmp::Error::kNone);
  const Size s{in.layout.width, in.layout.height, 19, 33};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(s.width) * s.height);
  bmp::DecodeRows(file, in.layout, 0, s.height, {pixels.data(), static_cast<std::size_t>(s.width)});
  ExpectTheAverageOfTheCoveredArea(pixels, s, Reduce(pixels, s.width, s.height, s.outWidth, s.outHeight));
}

// Seven rows onto three: reduced row 0 covers rows 0 to 2 (the third in
// part), so it is written once row 2 has come and not before; rows past
// the picture's last change nothing.
TEST(AreaReduction, WritesEachRowOnceTheRowsItCoversHaveCome) {
  std::vector<std::uint32_t> out(3, kUnwritten);
  forms::AreaReduction reduction(1, 7, 1, 3, out.data(), 1);
  const std::uint32_t white = Grey(255);
  const int firstWrittenAfter[] = {2, 4, 6};  // the last row each reduced row covers
  for (int y = 0; y < 7; ++y) {
    reduction.AddRow(&white);
    for (int j = 0; j < 3; ++j)
      EXPECT_EQ(out[j] != kUnwritten, y >= firstWrittenAfter[j]) << "row " << j << " at " << y;
  }
  EXPECT_TRUE(reduction.done());
  EXPECT_EQ(out, std::vector<std::uint32_t>(3, white));
  const std::uint32_t black = Grey(0);
  reduction.AddRow(&black);
  EXPECT_EQ(out, std::vector<std::uint32_t>(3, white));
}

}  // namespace
