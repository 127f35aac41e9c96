// The decoder on every fixture: each pixel, the opaque flag and the error.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>

#include "fixture_cases.h"
#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/bmp/bitmap_huffman_codes.h"

namespace {

using bmp_test::Expect;
using bmp_test::FixtureCase;

constexpr std::size_t kLimit = std::size_t{1} << 30;
constexpr std::uint32_t kUnwritten = 0xCDCDCDCDu;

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

struct Decoded {
  bmp::Error error = bmp::Error::kNone;
  bmp::Layout layout;
  std::vector<std::uint32_t> pixels;
  bool opaque = false;
};

// Decodes into a buffer filled with a marker, so a pixel left unwritten
// shows up as a wrong pixel.
Decoded DecodeAll(std::span<const std::uint8_t> file, bmp::DecodeOptions options = {}, std::size_t pad = 3) {
  Decoded d;
  const bmp::Inspection in = bmp::Inspect(file, kLimit);
  d.error = in.error;
  d.layout = in.layout;
  if (in.error != bmp::Error::kNone) return d;
  const std::size_t stride = in.layout.width + pad;
  std::vector<std::uint32_t> buffer(stride * in.layout.height, options.target_is_zeroed ? 0 : kUnwritten);
  const bmp::Outcome out = bmp::Decode(file, in.layout, {buffer.data(), stride}, options);
  d.error = out.error;
  d.opaque = out.opaque;
  for (int y = 0; y < in.layout.height; ++y)
    for (int x = 0; x < in.layout.width; ++x) d.pixels.push_back(buffer[y * stride + x]);
  for (int y = 0; y < in.layout.height; ++y)
    for (std::size_t x = in.layout.width; x < stride; ++x)
      EXPECT_EQ(buffer[y * stride + x], options.target_is_zeroed ? 0u : kUnwritten) << "wrote past the row";
  return d;
}

class DecoderCase : public testing::TestWithParam<FixtureCase> {};

TEST_P(DecoderCase, GivesThePatternsPixels) {
  const FixtureCase& c = GetParam();
  for (bool zeroed : {false, true}) {
    bmp::DecodeOptions options;
    options.target_is_zeroed = zeroed;
    const Decoded d = DecodeAll(c.file, options);
    ASSERT_EQ(ToExpect(d.error), c.expect) << bmp::ErrorMessage(d.error);
    if (c.expect != Expect::kPicture) return;
    ASSERT_EQ(d.layout.width, c.width);
    ASSERT_EQ(d.layout.height, c.height);
    for (std::size_t i = 0; i < c.pixels.size(); ++i)
      ASSERT_EQ(d.pixels[i], c.pixels[i]) << std::hex << "pixel " << std::dec << i % c.width << "," << i / c.width;
    EXPECT_EQ(d.opaque, c.opaque);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderCase, testing::ValuesIn(bmp_test::AllCases()),
                         [](const testing::TestParamInfo<FixtureCase>& row) { return row.param.name; });

// Every prefix of a good file: never a crash or a read past the end; cut in
// the headers or palette it is damaged, cut in the pixels it still decodes.
TEST(Decoder, EveryTruncationIsSafe) {
  for (const FixtureCase& c : bmp_test::AllCases()) {
    if (c.expect != Expect::kPicture) continue;
    const bmp::Inspection whole = bmp::Inspect(c.file, kLimit);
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
  const bmp::Inspection in = bmp::Inspect(file, kLimit);
  ASSERT_EQ(in.error, bmp::Error::kNone);
  EXPECT_EQ(bmp::Inspect(file, in.layout.output_bytes - 1).error, bmp::Error::kTooLarge);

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
  const auto start = std::chrono::steady_clock::now();
  const bmp::Outcome out = bmp::Decode(file, in.layout, target, options);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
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
  bmp_test::BitmapHeaders hd;
  hd.width = 1500;
  hd.height = 1400;
  std::vector<std::uint8_t> pixels(bmp_test::RowBytes(1500, 24) * 1400);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 4501);
  return bmp_test::AssembleBitmap(hd, pixels);
}

TEST(Decoder, ThreadedBandsMatchOneThreadAndReleaseOnlyTheFile) {
  // The split-sized picture and a cut-short copy.
  const std::vector<std::uint8_t> whole = SplitSizedPicture();
  const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 2 / 3);
  for (const auto* file : {&whole, &cut}) {
    const Decoded one = DecodeAll(*file);
    std::mutex m;
    std::size_t released = 0;
    bmp::DecodeOptions options;
    options.threads = 8;
    options.release_source = [&](std::size_t offset, std::size_t size) {
      std::lock_guard lock(m);
      EXPECT_LE(offset + size, file->size());
      released += size;
    };
    const Decoded many = DecodeAll(*file, options);
    EXPECT_EQ(one.pixels, many.pixels);
    EXPECT_EQ(one.opaque, many.opaque);
    EXPECT_GT(released, 0u);
    EXPECT_LE(released, file->size());
  }
}

// Copies [offset, offset + into.size()) of `file`, as much of it as lies
// before `end`.
std::size_t CopyOut(const std::vector<std::uint8_t>& file, std::size_t end, std::size_t offset,
                    std::span<std::uint8_t> into) {
  EXPECT_LE(offset, file.size());
  if (offset >= end) return 0;
  const std::size_t n = std::min(into.size(), end - offset);
  std::memcpy(into.data(), file.data() + offset, n);
  return n;
}

TEST(Decoder, RowsCopiedOutMatchRowsReadInPlace) {
  // Every fixture, on one thread; the reader is used by uncompressed rows
  // and must change nothing.
  for (const FixtureCase& c : bmp_test::AllCases()) {
    if (c.expect != Expect::kPicture) continue;
    bmp::DecodeOptions options;
    options.read_source = [&](std::size_t offset, std::span<std::uint8_t> into) {
      return CopyOut(c.file, c.file.size(), offset, into);
    };
    const Decoded d = DecodeAll(c.file, options);
    ASSERT_EQ(d.error, bmp::Error::kNone) << c.name;
    EXPECT_EQ(d.pixels, c.pixels) << c.name;
  }
  // A picture split into bands, each copying several chunks, read whole and
  // from a file that turns out shorter than it looked (it shrank after it
  // was measured): that reads as the file cut there.
  const std::vector<std::uint8_t> whole = SplitSizedPicture();
  for (std::size_t end : {whole.size(), whole.size() * 2 / 3 + 5}) {
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + end);
    const Decoded expected = DecodeAll(cut);
    bmp::DecodeOptions options;
    options.threads = 3;
    options.read_source = [&](std::size_t offset, std::span<std::uint8_t> into) {
      return CopyOut(whole, end, offset, into);
    };
    options.release_source = [](std::size_t, std::size_t) { ADD_FAILURE() << "released a file it copies from"; };
    const Decoded copied = DecodeAll(whole, options);
    EXPECT_EQ(copied.pixels, expected.pixels) << end;
    EXPECT_EQ(copied.opaque, expected.opaque) << end;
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

TEST(Decoder, RunLengthBandsMatchOneThread) {
  // 2048 x 2048 is large enough for four bands; three bands put the
  // boundaries elsewhere. The cut copies end inside a band, the early end
  // of picture leaves later bands with nothing to replay.
  constexpr int kSide = 2048;
  for (int bpp : {8, 4, 24}) {
    for (bool top_down : {false, true}) {
      bmp_test::BitmapHeaders hd;
      hd.width = kSide;
      hd.height = top_down ? -kSide : kSide;
      hd.bits_per_pixel = static_cast<std::uint16_t>(bpp);
      hd.compression = bpp == 8 ? 1 : bpp == 4 ? 2 : 4;
      if (bpp != 24)
        for (int i = 0; i < (1 << bpp); ++i)
          hd.palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 3), 7, 255});
      std::vector<std::uint8_t> stream = WanderingStream(kSide, kSide, bpp);
      const std::vector<std::uint8_t> whole = bmp_test::AssembleBitmap(hd, stream);
      const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 3 / 5);
      stream.resize(stream.size() / 3 & ~std::size_t{1});
      stream.insert(stream.end(), {0, 1});
      const std::vector<std::uint8_t> ended = bmp_test::AssembleBitmap(hd, stream);
      for (const auto* file : {&whole, &cut, &ended}) {
        SCOPED_TRACE(testing::Message() << bpp << " bits, top-down " << top_down << ", " << file->size() << " bytes");
        for (bool zeroed : {false, true}) {
          bmp::DecodeOptions options;
          options.target_is_zeroed = zeroed;
          const Decoded one = DecodeAll(*file, options, 1);
          ASSERT_EQ(one.error, bmp::Error::kNone);
          for (unsigned threads : {3u, 4u}) {
            std::mutex m;
            std::size_t released = 0;
            options.threads = threads;
            options.release_source = [&](std::size_t offset, std::size_t size) {
              std::lock_guard lock(m);
              EXPECT_GE(offset, one.layout.pixel_offset);
              EXPECT_LE(offset + size, file->size());
              released += size;
            };
            const Decoded many = DecodeAll(*file, options, 1);
            ASSERT_EQ(one.pixels, many.pixels) << threads << " threads, zeroed " << zeroed;
            EXPECT_EQ(one.opaque, many.opaque);
            // Once by the scan for the bands' starts, once by the bands.
            EXPECT_LE(released, 2 * (file->size() - one.layout.pixel_offset));
            options.release_source = nullptr;
          }
        }
      }
    }
  }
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
