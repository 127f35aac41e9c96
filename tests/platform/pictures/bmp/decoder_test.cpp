// The decoder on every fixture: each pixel, the opaque flag and the error.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "fixture_cases.h"
#include "icon_cases.h"
#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/bmp/bitmap_huffman_codes.h"

namespace {

using bmp_test::Expect;
using bmp_test::FixtureCase;

constexpr std::size_t kLimit = std::size_t{1} << 30;
// No premultiplied pixel: its colour is brighter than its alpha.
constexpr std::uint32_t kUnwritten = 0x01CDCDCDu;

Expect ToExpect(bmp::Error e) {
  switch (e) {
    case bmp::Error::kNone:
      return Expect::kPicture;
    case bmp::Error::kNotBitmap:
      return Expect::kNotBitmap;
    case bmp::Error::kDamaged:
      return Expect::kDamaged;
    case bmp::Error::kUnsupported:
      return Expect::kUnsupported;
    case bmp::Error::kTooLarge:
      return Expect::kTooLarge;
  }
  return Expect::kDamaged;
}

// A file in memory, read in place or copied into the decoder's scratch as
// a large file is. It ends at `end`, which may come before the size it
// reports: a file that shrank after it was measured.
class TestSource final : public bmp::ByteSource {
 public:
  enum class Reading { kInPlace, kCopied };
  TestSource(std::span<const std::uint8_t> file, Reading reading) : TestSource(file, reading, file.size()) {}
  TestSource(std::span<const std::uint8_t> file, Reading reading, std::size_t end)
      : file_(file), reading_(reading), end_(end) {}

  std::size_t size() const noexcept override { return file_.size(); }
  std::span<const std::uint8_t> Read(std::size_t offset, std::span<std::uint8_t> scratch) const override {
    EXPECT_FALSE(scratch.empty());
    if (offset >= end_) return {};
    if (reading_ == Reading::kInPlace) return file_.subspan(offset, end_ - offset);
    const std::size_t n = std::min(scratch.size(), end_ - offset);
    std::memcpy(scratch.data(), file_.data() + offset, n);
    return scratch.first(n);
  }

 private:
  std::span<const std::uint8_t> file_;
  Reading reading_;
  std::size_t end_;
};
using Reading = TestSource::Reading;

struct Decoded {
  bmp::Error error = bmp::Error::kNone;
  bmp::Layout layout;
  std::vector<std::uint32_t> pixels;
  bool opaque = false;
};

// Decodes the whole picture into a buffer filled with a marker, so a pixel
// left unwritten shows up as a wrong pixel.
using Inspector = bmp::Inspection (*)(const bmp::ByteSource&, std::size_t);

Decoded DecodeAll(const bmp::ByteSource& source, bmp::DecodeOptions options = {}, std::size_t pad = 3,
                  Inspector inspect = bmp::Inspect) {
  Decoded d;
  const bmp::Inspection in = inspect(source, kLimit);
  d.error = in.error;
  d.layout = in.layout;
  if (in.error != bmp::Error::kNone) return d;
  const std::size_t stride = in.layout.width + pad;
  std::vector<std::uint32_t> buffer(stride * in.layout.height, options.target_is_zeroed ? 0 : kUnwritten);
  const bmp::Outcome out = bmp::DecodeRows(source, in.layout, 0, in.layout.height, {buffer.data(), stride}, options);
  d.error = out.error;
  d.opaque = out.opaque;
  for (int y = 0; y < in.layout.height; ++y)
    for (int x = 0; x < in.layout.width; ++x) d.pixels.push_back(buffer[y * stride + x]);
  for (int y = 0; y < in.layout.height; ++y)
    for (std::size_t x = in.layout.width; x < stride; ++x)
      EXPECT_EQ(buffer[y * stride + x], options.target_is_zeroed ? 0u : kUnwritten) << "wrote past the row";
  return d;
}

Decoded DecodeAll(std::span<const std::uint8_t> file, bmp::DecodeOptions options = {}, std::size_t pad = 3) {
  return DecodeAll(bmp::MemorySource(file), options, pad);
}

// Whether `d` is what case `c` says, in the form `alpha`: the error, the
// size, every pixel and the opaque flag.
testing::AssertionResult GivesTheCase(const Decoded& d, const FixtureCase& c, bmp::AlphaForm alpha) {
  if (ToExpect(d.error) != c.expect) return testing::AssertionFailure() << bmp::ErrorMessage(d.error);
  if (c.expect != Expect::kPicture) return testing::AssertionSuccess();
  if (d.layout.width != c.width || d.layout.height != c.height)
    return testing::AssertionFailure() << d.layout.width << " x " << d.layout.height;
  const char* form = alpha == bmp::AlphaForm::kStraight ? " straight" : " premultiplied";
  const std::vector<std::uint32_t>& want = alpha == bmp::AlphaForm::kStraight ? c.straight : c.pixels;
  for (std::size_t i = 0; i < want.size(); ++i)
    if (d.pixels[i] != want[i])
      return testing::AssertionFailure() << std::hex << d.pixels[i] << " instead of " << want[i] << std::dec
                                         << " at pixel " << i % c.width << "," << i / c.width << form;
  if (d.opaque != c.opaque) return testing::AssertionFailure() << "opaque " << d.opaque << form;
  return testing::AssertionSuccess();
}

class DecoderCase : public testing::TestWithParam<FixtureCase> {};

// Premultiplied for painting, or straight: the colours as the file stores them.
TEST_P(DecoderCase, GivesThePatternsPixels) {
  const FixtureCase& c = GetParam();
  for (const bmp::AlphaForm alpha : {bmp::AlphaForm::kPremultiplied, bmp::AlphaForm::kStraight})
    for (bool zeroed : {false, true}) {
      bmp::DecodeOptions options;
      options.alpha = alpha;
      options.target_is_zeroed = zeroed;
      EXPECT_TRUE(GivesTheCase(DecodeAll(c.file, options), c, alpha)) << "zeroed " << zeroed;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderCase, testing::ValuesIn(bmp_test::AllCases()),
                         [](const testing::TestParamInfo<FixtureCase>& row) { return row.param.name; });

class IconCase : public testing::TestWithParam<FixtureCase> {};

// The image an icon or cursor shows, its mask applied, in either form; read
// in place, and copied out in the smallest reads.
TEST_P(IconCase, GivesThePatternsPixelsThroughTheMask) {
  const FixtureCase& c = GetParam();
  for (const bmp::AlphaForm alpha : {bmp::AlphaForm::kPremultiplied, bmp::AlphaForm::kStraight})
    for (const Reading reading : {Reading::kInPlace, Reading::kCopied}) {
      bmp::DecodeOptions options;
      options.alpha = alpha;
      options.target_is_zeroed = reading == Reading::kCopied;
      options.bytes_per_read = reading == Reading::kCopied ? 1 : options.bytes_per_read;
      EXPECT_TRUE(GivesTheCase(DecodeAll(TestSource(c.file, reading), options, 3, bmp::InspectIcon), c, alpha))
          << (reading == Reading::kCopied ? "copied" : "in place");
    }
}

INSTANTIATE_TEST_SUITE_P(Icons, IconCase, testing::ValuesIn(bmp_test::IconCases()),
                         [](const testing::TestParamInfo<FixtureCase>& row) { return row.param.name; });

// Neither reader takes the other's files.
TEST(Decoder, IconsAndBitmapsAreNotEachOther) {
  const bmp_test::Bytes icon = bmp_test::IconCases()[0].file;
  EXPECT_EQ(bmp::Inspect(bmp::MemorySource(icon), kLimit).error, bmp::Error::kNotBitmap);
  EXPECT_EQ(bmp::InspectIcon(bmp::MemorySource(bmp_test::AllCases()[0].file), kLimit).error, bmp::Error::kNotBitmap);
}

// Every prefix of a good file: never a crash or a read past the end; cut in
// the headers or palette it is damaged, cut in the pixels it still decodes.
// Every colour level beside every alpha level, one pair a pixel, through
// the 32-bit path with an alpha mask: each must premultiply to
// round(c * a / 255), the lowest levels and the ties alike.
TEST(Decoder, PremultipliesEveryColourAndAlphaPairExactly) {
  bmp_test::BitmapHeaders headers;
  headers.header_size = 56;
  headers.compression = 3;
  headers.width = 256;
  headers.height = -256;
  headers.bits_per_pixel = 32;
  headers.masks[0] = 0xFF0000;
  headers.masks[1] = 0xFF00;
  headers.masks[2] = 0xFF;
  headers.masks[3] = 0xFF000000;
  bmp_test::Bytes pixels;
  std::vector<std::uint32_t> expected;
  for (int colour = 0; colour < 256; ++colour)
    for (int alpha = 0; alpha < 256; ++alpha) {
      const auto c = static_cast<std::uint8_t>(colour), a = static_cast<std::uint8_t>(alpha);
      pixels.insert(pixels.end(), {c, static_cast<std::uint8_t>(255 - c), c, a});
      expected.push_back(bmp_test::Premultiply({c, static_cast<std::uint8_t>(255 - c), c, a}));
    }
  const Decoded d = DecodeAll(bmp_test::AssembleBitmap(headers, pixels));
  ASSERT_EQ(d.error, bmp::Error::kNone);
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(d.pixels[i], expected[i]) << "colour " << i / 256 << ", alpha " << i % 256;
}

TEST(Decoder, EveryTruncationIsSafe) {
  for (const FixtureCase& c : bmp_test::AllCases()) {
    if (c.expect != Expect::kPicture) continue;
    const bmp::Inspection whole = bmp::Inspect(bmp::MemorySource(c.file), kLimit);
    for (std::size_t n = 0; n < c.file.size(); ++n) {
      // A copy of exactly n bytes, so the sanitizer sees any overread.
      const std::vector<std::uint8_t> cut(c.file.begin(), c.file.begin() + n);
      const Decoded d = DecodeAll(cut);
      if (n < whole.layout.pixel_offset || n < 26) {
        EXPECT_NE(d.error, bmp::Error::kNone) << c.name << " cut at " << n;
      } else if (d.error == bmp::Error::kNone) {
        for (std::uint32_t px : d.pixels) ASSERT_NE(px, kUnwritten) << c.name << " cut at " << n;
      }
    }
  }
}

TEST(Decoder, HugeDeclaredPictureWithinTheLimitTouchesOnlyWhatItPaints) {
  // 20000 x 12000 8-bit RLE (960 MB) from a 1 KB file: accepted, and with a
  // zeroed target the decoder writes only the one run the stream holds.
  std::vector<FixtureCase> cases = bmp_test::AllCases();
  const auto it = std::find_if(cases.begin(), cases.end(), [](auto& c) { return c.name == "rle8_past_last_row"; });
  ASSERT_NE(it, cases.end());
  std::vector<std::uint8_t> file = it->file;
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = (v >> (8 * i)) & 0xFF;
  };
  put32(18, 20000);
  put32(22, 12000);
  const bmp::MemorySource source(file);
  const bmp::Inspection in = bmp::Inspect(source, kLimit);
  ASSERT_EQ(in.error, bmp::Error::kNone);
  EXPECT_EQ(bmp::Inspect(source, in.layout.output_bytes - 1).error, bmp::Error::kTooLarge);

  // Only the three rows the stream paints are accessible: touching any other
  // row of the 960 MB target faults. Rows are bottom-up: they are the last.
  const std::size_t row_bytes = 20000 * 4, total = row_bytes * 12000;
  const long page = sysconf(_SC_PAGESIZE);
  void* base = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(base, MAP_FAILED);
  const std::size_t from_row = row_bytes * 11997, from = from_row / page * page;
  ASSERT_EQ(mprotect(static_cast<char*>(base) + from, total - from, PROT_READ | PROT_WRITE), 0);
  bmp::Target target{static_cast<std::uint32_t*>(base), 20000};
  const std::uint32_t* last_row = target.pixels + 11999 * 20000;
  bmp::DecodeOptions options;
  options.target_is_zeroed = true;
  const bmp::Outcome out = bmp::DecodeRows(source, in.layout, 0, 12000, target, options);
  EXPECT_EQ(out.error, bmp::Error::kNone);
  EXPECT_FALSE(out.opaque);
  EXPECT_EQ(last_row[0], in.layout.palette[1]);
  EXPECT_EQ(last_row[2], 0u);
  EXPECT_EQ(last_row[-20000], in.layout.palette[2]);
  EXPECT_EQ(last_row[-40000], in.layout.palette[3]);
  munmap(base, total);
}

// 1500 x 1400 24-bit noise: large enough to be split into bands.
std::vector<std::uint8_t> SplitSizedPicture() {
  bmp_test::BitmapHeaders headers;
  headers.width = 1500;
  headers.height = 1400;
  std::vector<std::uint8_t> pixels(bmp_test::RowBytes(1500, 24) * 1400);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4501);
  return bmp_test::AssembleBitmap(headers, pixels);
}

TEST(Decoder, ThreadedBandsMatchOneThread) {
  // The split-sized picture and a cut-short copy.
  const std::vector<std::uint8_t> whole = SplitSizedPicture();
  const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 2 / 3);
  for (const auto* file : {&whole, &cut}) {
    const Decoded one = DecodeAll(*file);
    for (const Reading reading : {Reading::kInPlace, Reading::kCopied}) {
      const TestSource source(*file, reading);
      bmp::DecodeOptions options;
      options.threads = 8;
      const Decoded many = DecodeAll(source, options);
      EXPECT_EQ(one.pixels, many.pixels);
      EXPECT_EQ(one.opaque, many.opaque);
    }
  }
}

// Reads that end inside a row, a run or a code, a read at a time copied
// out, change nothing: the smallest reads the decoder makes, on every
// fixture and on a picture split into bands.
TEST(Decoder, RowsCopiedOutInTheSmallestReadsMatchRowsReadInPlace) {
  bmp::DecodeOptions options;
  options.bytes_per_read = 1;
  for (const FixtureCase& c : bmp_test::AllCases()) {
    if (c.expect != Expect::kPicture) continue;
    const Decoded d = DecodeAll(TestSource(c.file, Reading::kCopied), options);
    ASSERT_EQ(d.error, bmp::Error::kNone) << c.name;
    EXPECT_EQ(d.pixels, c.pixels) << c.name;
    EXPECT_EQ(d.opaque, c.opaque) << c.name;
  }
  const std::vector<std::uint8_t> whole = SplitSizedPicture();
  options.threads = 3;
  EXPECT_EQ(DecodeAll(TestSource(whole, Reading::kCopied), options).pixels, DecodeAll(whole).pixels);
}

// A read that comes back short means the file ends there: whether the file
// was cut or shrank after it was measured, the rows come out as far as
// they came, for every fixture cut anywhere in its pixels, and for a
// picture split into bands that each read many times.
TEST(Decoder, ASourceThatEndsEarlyReadsAsTheFileCutThere) {
  for (const FixtureCase& c : bmp_test::AllCases()) {
    if (c.expect != Expect::kPicture) continue;
    const std::size_t pixels_at = bmp::Inspect(bmp::MemorySource(c.file), kLimit).layout.pixel_offset;
    for (std::size_t end = pixels_at + 1; end < c.file.size(); ++end) {
      const std::vector<std::uint8_t> cut(c.file.begin(), c.file.begin() + end);
      const Decoded expected = DecodeAll(cut);
      ASSERT_EQ(expected.error, bmp::Error::kNone) << c.name << " cut at " << end;
      for (const Reading reading : {Reading::kInPlace, Reading::kCopied}) {
        const Decoded shrunk = DecodeAll(TestSource(c.file, reading, end));
        ASSERT_EQ(shrunk.error, bmp::Error::kNone) << c.name << " ends at " << end;
        EXPECT_EQ(shrunk.pixels, expected.pixels) << c.name << " ends at " << end;
        EXPECT_EQ(shrunk.opaque, expected.opaque) << c.name << " ends at " << end;
      }
    }
  }
  const std::vector<std::uint8_t> whole = SplitSizedPicture();
  const std::size_t end = whole.size() * 2 / 3 + 5;
  const Decoded expected = DecodeAll(std::span(whole).first(end));
  EXPECT_FALSE(expected.opaque);
  bmp::DecodeOptions options;
  options.threads = 3;
  const Decoded shrunk = DecodeAll(TestSource(whole, Reading::kCopied, end), options);
  EXPECT_EQ(shrunk.pixels, expected.pixels);
  EXPECT_EQ(shrunk.opaque, expected.opaque);
}

// Decodes rows [first, first + count) into a marked buffer of `count`
// rows, and checks them against the whole picture's rows: those inside the
// picture are the same, those outside it are left alone.
void ExpectRowsOfTheWhole(const bmp::ByteSource& source, const Decoded& whole, int first, int count,
                          const bmp::DecodeOptions& options = {}) {
  const bmp::Layout& layout = whole.layout;
  const std::size_t stride = layout.width + 1;
  std::vector<std::uint32_t> buffer(stride * std::max(count, 0) + 1, kUnwritten);
  const bmp::Outcome out = bmp::DecodeRows(source, layout, first, count, {buffer.data(), stride}, options);
  ASSERT_EQ(out.error, bmp::Error::kNone);
  bool opaque = true;
  for (int i = 0; i < count; ++i) {
    const int y = first + i;
    for (int x = 0; x < layout.width; ++x) {
      const std::uint32_t got = buffer[i * stride + x];
      if (y < 0 || y >= layout.height) {
        ASSERT_EQ(got, kUnwritten) << "row " << y << " is outside the picture";
      } else {
        ASSERT_EQ(got, whole.pixels[static_cast<std::size_t>(y) * layout.width + x])
            << "pixel " << x << "," << y << " of rows " << first << "+" << count;
        opaque &= got >> 24 == 0xFF;
      }
    }
    ASSERT_EQ(buffer[i * stride + layout.width], kUnwritten) << "wrote past row " << y;
  }
  ASSERT_EQ(buffer.back(), kUnwritten);
  // Rows that came out opaque are never reported otherwise, except where
  // the format cannot know in advance.
  if (!opaque) {
    EXPECT_FALSE(out.opaque);
  } else if (!layout.may_have_alpha) {
    EXPECT_TRUE(out.opaque);
  }
}

TEST(Decoder, AnyRowRangeGivesTheRowsOfTheWholePicture) {
  bmp::DecodeOptions smallest_reads;
  smallest_reads.bytes_per_read = 1;
  for (const FixtureCase& c : bmp_test::AllCases()) {
    if (c.expect != Expect::kPicture) continue;
    SCOPED_TRACE(c.name);
    const Decoded whole = DecodeAll(c.file);
    const TestSource copied(c.file, Reading::kCopied);
    for (int first = -1; first <= c.height; ++first)
      for (int count = 0; first + count <= c.height + 1; ++count) {
        ExpectRowsOfTheWhole(bmp::MemorySource(c.file), whole, first, count);
        ExpectRowsOfTheWhole(copied, whole, first, count, smallest_reads);
      }
  }
}

// A run-length stream that moves through the picture every way a stream
// can: runs and literals that overrun their row, odd literals, end of line
// anywhere, small deltas and deltas that skip hundreds of rows, and rows
// past the last. Bands of a split picture start wherever these land.
std::vector<std::uint8_t> WanderingStream(int width, int height, int bpp) {
  std::uint32_t seed = 2024u + bpp;
  auto next = [&](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::vector<std::uint8_t> s;
  const int pixel_bytes = bpp == 24 ? 3 : 1;
  auto colour = [&] {
    for (int i = 0; i < pixel_bytes; ++i) s.push_back(static_cast<std::uint8_t>(next(256)));
  };
  int x = 0, y = 0;
  while (y < height + 3) {
    const std::uint32_t op = next(100);
    if (op < 55) {
      const int n = 1 + static_cast<int>(next(x > width - 300 ? 255 : 120));
      s.push_back(static_cast<std::uint8_t>(n));
      colour();
      x += n;
    } else if (op < 80) {
      const int n = 3 + static_cast<int>(next(60));
      const std::size_t bytes = bpp == 4 ? (n + 1) / 2 : static_cast<std::size_t>(n) * pixel_bytes;
      s.push_back(0);
      s.push_back(static_cast<std::uint8_t>(n));
      for (std::size_t i = 0; i < bytes; ++i) s.push_back(static_cast<std::uint8_t>(next(256)));
      if (bytes & 1) s.push_back(0);
      x += n;
    } else if (op < 86) {
      const int dy = next(40) == 0 ? 200 + static_cast<int>(next(56)) : static_cast<int>(next(3));
      const int dx = static_cast<int>(next(90));
      s.insert(s.end(), {0, 2, static_cast<std::uint8_t>(dx), static_cast<std::uint8_t>(dy)});
      x += dx;
      y += dy;
    } else if (op < 90 || x >= width) {
      s.insert(s.end(), {0, 0});
      x = 0;
      ++y;
    }
  }
  s.insert(s.end(), {0, 1});
  return s;
}

// Ranges of rows that start and end anywhere, split into bands.
struct RowRange {
  int first, count;
};
std::vector<RowRange> RangesAcross(int height) {
  return {{0, height}, {1, height - 2}, {height / 3, 700}, {height - 5, 10}, {-3, 700}};
}

TEST(Decoder, RunLengthBandsAndRangesMatchOneThread) {
  // 2048 x 2048 is large enough for four bands; three bands put the
  // boundaries elsewhere. The cut copies end inside a band, the early end
  // of picture leaves later bands with nothing to replay.
  constexpr int kSide = 2048;
  for (int bpp : {8, 4, 24}) {
    for (bool top_down : {false, true}) {
      bmp_test::BitmapHeaders headers;
      headers.width = kSide;
      headers.height = top_down ? -kSide : kSide;
      headers.bits_per_pixel = static_cast<std::uint16_t>(bpp);
      headers.compression = bpp == 8 ? 1 : bpp == 4 ? 2 : 4;
      if (bpp != 24)
        for (int i = 0; i < (1 << bpp); ++i)
          headers.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), 7, 255});
      std::vector<std::uint8_t> stream = WanderingStream(kSide, kSide, bpp);
      const std::vector<std::uint8_t> whole = bmp_test::AssembleBitmap(headers, stream);
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 3 / 5);
      stream.resize(stream.size() / 3 & ~std::size_t{1});
      stream.insert(stream.end(), {0, 1});
      const std::vector<std::uint8_t> ended = bmp_test::AssembleBitmap(headers, stream);
      for (const auto* file : {&whole, &cut, &ended}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits, top-down " << top_down << ", " << file->size() << " bytes");
        const Decoded one = DecodeAll(*file, {}, 1);
        ASSERT_EQ(one.error, bmp::Error::kNone);
        // Three bands copying the stream out in small reads, four reading
        // it in place.
        for (const auto& [threads, reading] : {std::pair{3u, Reading::kCopied}, std::pair{4u, Reading::kInPlace}}) {
          bmp::DecodeOptions options;
          options.threads = threads;
          options.bytes_per_read = reading == Reading::kCopied ? 4096 : options.bytes_per_read;
          for (bool zeroed : {false, true}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, zeroed " << zeroed);
            const TestSource source(*file, reading);
            options.target_is_zeroed = zeroed;
            const Decoded many = DecodeAll(source, options, 1);
            ASSERT_EQ(one.pixels, many.pixels);
            EXPECT_EQ(one.opaque, many.opaque);
          }
          options.target_is_zeroed = false;
          options.bytes_per_band = std::size_t{1} << 20;
          for (const RowRange& range : RangesAcross(kSide))
            ExpectRowsOfTheWhole(TestSource(*file, reading), one, range.first, range.count, options);
        }
      }
    }
  }
}

TEST(Decoder, UncompressedRangesInBandsMatchTheWholePicture) {
  const std::vector<std::uint8_t> file = SplitSizedPicture();
  const Decoded whole = DecodeAll(file);
  bmp::DecodeOptions options;
  options.threads = 3;
  options.bytes_per_band = std::size_t{1} << 20;
  for (const RowRange& range : RangesAcross(whole.layout.height))
    for (const Reading reading : {Reading::kInPlace, Reading::kCopied})
      ExpectRowsOfTheWhole(TestSource(file, reading), whole, range.first, range.count, options);
}

// The fax code tables are typed in from the standard; a typo would show as
// one code being the prefix of another.
TEST(Decoder, FaxCodesArePrefixFree) {
  using namespace bmp::detail;
  for (bool white : {true, false}) {
    std::vector<std::string> codes;
    for (auto c : white ? kWhiteTerminating : kBlackTerminating) codes.push_back(c);
    for (auto c : white ? kWhiteMakeup : kBlackMakeup) codes.push_back(c);
    for (auto c : kSharedMakeup) codes.push_back(c);
    codes.push_back(kEndOfLine);
    for (std::size_t i = 0; i < codes.size(); ++i)
      for (std::size_t j = 0; j < codes.size(); ++j)
        if (i != j) {
          EXPECT_NE(codes[j].rfind(codes[i], 0), 0u) << codes[i] << " prefixes " << codes[j];
        }
  }
}

}  // namespace
