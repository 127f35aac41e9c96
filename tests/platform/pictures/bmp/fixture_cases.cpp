/*
 * Builds the fixture list the tests run the decoder on: the bytes of a bitmap file beside the
 * pixels it must give, or the error it must raise. A builder fills a case twice from one pattern
 * formula, once encoded into file rows or a code stream and once as expected pixels, so the two
 * sides must change together. Expected pixels are top row first, whatever order the file stores,
 * so the builders turn rows over where needed. AllCases gathers the cases and last of all fills in
 * the straight-alpha pixels of those that have none of their own.
 */
#include "fixture_cases.h"

#include <climits>
#include <cmath>
#include <functional>

#include "platform/pictures/bmp/bitmap_huffman_codes.h"

namespace bmp_test {
namespace {

// The source pattern every case draws from: distinct, irregular colours.
Rgba PatternColour(int x, int y) {
  // The casts keep the low eight bits, so the sums wrap instead of growing with the picture: at
  // (3,2) blue is 5 * 71 + 5 = 360, stored as 104.
  return Rgba{static_cast<std::uint8_t>(x * 37 + y * 11), static_cast<std::uint8_t>((x * 13) ^ (y * 29)),
              static_cast<std::uint8_t>((x + y) * 71 + 5), 255};
}
// Gives an index from 0 to colours - 1. The x * y term keeps one row from being a shifted copy of
// another, so a row or column mix-up shows. At (2,1) with two colours it is 13 % 2 = 1.
int PatternIndex(int x, int y, int colours) { return (x * 3 + y * 5 + x * y) % colours; }

// Red steps by an odd number modulo 256, so the first 256 entries all differ and a wrong index
// gives a wrong colour. Entry 256 equals entry 0 again. Green wraps below zero: entry 9 has 255 -
// 279 = -24, stored as 232.
std::vector<Rgba> Palette(int n) {
  std::vector<Rgba> p;
  p.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    p.push_back(Rgba{static_cast<std::uint8_t>(i * 53 + 7), static_cast<std::uint8_t>(255 - i * 31),
                     static_cast<std::uint8_t>(i * 97), 255});
  return p;
}

// Ignores the colour's own alpha and sets it to 255.
std::uint32_t Opaque(Rgba c) { return 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b; }
// What an index with no palette entry must decode to.
constexpr std::uint32_t kBlack = 0xFF000000u;

// The n-bit value a writer stores for an 8-bit level, and what it reads as.
std::uint32_t Quantise(std::uint8_t c, int bits) {
  // Rounds to the nearest level: 128 in five bits is 128 * 31 / 255 = 15.56, stored as 16. A
  // channel of no bits stores nothing.
  return bits ? static_cast<std::uint32_t>(std::lround(c * ((1ull << bits) - 1) / 255.0)) : 0;
}
// The way back: 16 of 31 widens to 131.6, so 132, and the top level of any width gives exactly
// 255. Without the test for zero bits this would divide zero by zero.
std::uint8_t Widen(std::uint32_t v, int bits) {
  return bits ? static_cast<std::uint8_t>(std::lround(v * 255.0 / ((1ull << bits) - 1))) : 0;
}

// A channel's place in the pixel, for masks whose bits are contiguous: 0x07E0 has shift 5 and 6
// bits. A mask with a hole would give a bit count that does not match its span.
struct Mask {
  std::uint32_t mask;
  // Counting the trailing zeros of 0 is undefined, so an absent channel gets shift 0.
  int shift() const { return mask ? __builtin_ctz(mask) : 0; }
  int bits() const { return __builtin_popcount(mask); }
};

// Pixels start as 0, transparent, so a builder sets just those the file paints. The straight form
// stays empty here: a builder with alpha fills it, otherwise AllCases copies the premultiplied
// pixels into it.
FixtureCase Picture(std::string name, int w, int h) {
  FixtureCase c;
  c.name = std::move(name);
  c.width = w;
  c.height = h;
  c.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  return c;
}

// Uncompressed rows from a per-pixel byte writer, stored bottom-up unless top_down.
Bytes Rows(int w, int h, int bpp, bool top_down, const std::function<void(Bytes&, int, int)>& put) {
  Bytes out;
  const std::size_t stride = RowBytes(w, bpp);
  for (int i = 0; i < h; ++i) {
    // i counts rows as stored, y as seen. With three rows bottom-up, the first one written is y =
    // 2.
    const int y = top_down ? i : h - 1 - i;
    Bytes row;
    put(row, y, w);
    // Zero bytes fill the row up to the stride, so the writers put out pixel bytes and no padding.
    row.resize(stride, 0);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// The palette size and the index range are separate so that pixels can point past the palette. The
// headers come by value: the caller can change and reuse its own copy for the next case.
FixtureCase Indexed(std::string name, int w, int h, int bpp, BitmapHeaders headers, int palette_size, int index_range,
                    bool top_down = false) {
  FixtureCase c = Picture(std::move(name), w, h);
  headers.width = w;
  headers.height = top_down ? -h : h;
  headers.bits_per_pixel = static_cast<std::uint16_t>(bpp);
  headers.palette = Palette(palette_size);
  // Entries above what the bit count can address are never used; with four bits and 300 colours,
  // 16 count.
  const int kept = std::min(palette_size, 1 << bpp);
  // Packs the leftmost pixel into the highest bits. The bit counts used here divide 8, so a pixel
  // never straddles two bytes and nbits meets 8 exactly.
  Bytes px = Rows(w, h, bpp, top_down, [&](Bytes& row, int y, int width) {
    std::uint32_t acc = 0;
    int nbits = 0;
    for (int x = 0; x < width; ++x) {
      acc = (acc << bpp) | PatternIndex(x, y, index_range);
      nbits += bpp;
      if (nbits == 8) {
        row.push_back(acc);
        acc = 0;
        nbits = 0;
      }
    }
    // The last byte is part full and its pixels must sit at the top: 13 one-bit pixels leave five
    // bits, moved up by three.
    if (nbits) row.push_back(acc << (8 - nbits));
  });
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = PatternIndex(x, y, index_range);
      c.pixels[y * w + x] = i < kept ? Opaque(headers.palette[i]) : kBlack;
    }
  c.file = AssembleBitmap(headers, px);
  // Qt reads neither two-bit pixels nor palettes shorter or longer than the
  // bit count's.
  c.qt_agrees = bpp != 2 && palette_size == (1 << bpp) && headers.clr_used == 0 &&
                (headers.header_size == 40 || headers.header_size >= 108);
  return c;
}

// 16 or 32 bits through masks; `alpha_from` gives the stored alpha pattern.
FixtureCase Masked(std::string name, int w, int h, int bpp, BitmapHeaders headers, Mask r, Mask g, Mask b, Mask a,
                   bool top_down = false) {
  // The masks come twice: those in the headers go into the file, while r, g, b and a shape the
  // stored pixels and the expected result. They must agree, unless the headers carry none and the
  // case relies on the format's default layout.
  FixtureCase c = Picture(std::move(name), w, h);
  headers.width = w;
  headers.height = top_down ? -h : h;
  headers.bits_per_pixel = static_cast<std::uint16_t>(bpp);
  auto colour = [&](int x, int y) {
    Rgba s = PatternColour(x, y);
    // Alpha varies only where the file can store it; otherwise the pixel stays at 255.
    if (a.mask) s.a = static_cast<std::uint8_t>((x * 61 + y * 17) % 256);
    if (x == 0) s.a = a.mask ? 0 : 255;        // fully transparent edge
    // Replaces alpha too, so column 1 is the top level in all channels and must come back as
    // exactly 255 at any width.
    if (x == 1) s = Rgba{255, 255, 255, 255};  // white stays 255
    return s;
  };
  // An absent channel adds nothing, as Quantise gives 0 for no bits.
  auto encode = [&](Rgba s) {
    return (Quantise(s.r, r.bits()) << r.shift()) | (Quantise(s.g, g.bits()) << g.shift()) |
           (Quantise(s.b, b.bits()) << b.shift()) | (Quantise(s.a, a.bits()) << a.shift());
  };
  Bytes px = Rows(w, h, bpp, top_down, [&](Bytes& row, int y, int width) {
    for (int x = 0; x < width; ++x) bpp == 16 ? Put16(row, encode(colour(x, y))) : Put32(row, encode(colour(x, y)));
  });
  // Only gives the straight form its size; the loop below overwrites the values.
  c.straight = c.pixels;
  bool opaque = true;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgba s = colour(x, y);
      // The expected colour takes the same loss as the file: a level of 128 in a five-bit channel
      // must read as 132. Without an alpha mask the pixel is opaque, where Widen would make it 0.
      Rgba e{Widen(Quantise(s.r, r.bits()), r.bits()), Widen(Quantise(s.g, g.bits()), g.bits()),
             Widen(Quantise(s.b, b.bits()), b.bits()),
             a.mask ? Widen(Quantise(s.a, a.bits()), a.bits()) : std::uint8_t{255}};
      opaque &= e.a == 255;
      c.pixels[y * w + x] = Premultiply(e);
      c.straight[y * w + x] = Straight(e);
    }
  c.opaque = opaque;
  c.file = AssembleBitmap(headers, px);
  return c;
}

// With a 40-byte header the masks follow it as extra words, four for compression 6, which adds
// alpha, and three otherwise. Longer headers hold the masks as fields of their own.
BitmapHeaders WithMasks(std::uint32_t header_size, std::uint32_t compression, Mask r, Mask g, Mask b, Mask a) {
  BitmapHeaders headers;
  headers.header_size = header_size;
  headers.compression = compression;
  headers.masks[0] = r.mask;
  headers.masks[1] = g.mask;
  headers.masks[2] = b.mask;
  headers.masks[3] = a.mask;
  if (header_size == 40) headers.extra_masks = compression == 6 ? 4 : 3;
  return headers;
}

FixtureCase Bgr24(std::string name, int w, int h, bool top_down, std::uint32_t header_size = 40) {
  FixtureCase c = Picture(std::move(name), w, h);
  BitmapHeaders headers;
  headers.header_size = header_size;
  headers.width = w;
  headers.height = top_down ? -h : h;
  headers.bits_per_pixel = 24;
  Bytes px = Rows(w, h, 24, top_down, [&](Bytes& row, int y, int width) {
    for (int x = 0; x < width; ++x) {
      const Rgba s = PatternColour(x, y);
      // The file stores blue first.
      row.insert(row.end(), {s.b, s.g, s.r});
    }
  });
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.pixels[y * w + x] = Opaque(PatternColour(x, y));
  c.file = AssembleBitmap(headers, px);
  c.qt_agrees = header_size != 12;
  return c;
}

// 64-bit pixels: signed 2.13 fixed point, linear light; colour is encoded to sRGB.
FixtureCase Bgra64(std::string name, int w, int h) {
  FixtureCase c = Picture(std::move(name), w, h);
  BitmapHeaders headers;
  headers.width = w;
  headers.height = h;
  headers.bits_per_pixel = 64;
  // Channels are blue, green, red, alpha, and 8192 stands for 1.0. The blue formula reaches from
  // -200 to 8799, beyond both ends of the range; at (0,0) it is -200, which must clamp to 0.
  auto stored = [](int x, int y, int ch) -> int {
    const int v[4] = {(x * 1111 + y * 333) % 9000 - 200, (x * 777) % 8193, (y * 2048) % 8193, 8192 - (x * 1024) % 8193};
    return v[ch];
  };
  // Clamps to 0..1 before the curve, since a negative base would give no number in pow. A stored
  // 2048 is 0.25 in linear light and becomes 137, not 64.
  auto to_srgb = [](int v) {
    const double lin = std::clamp(v / 8192.0, 0.0, 1.0);
    const double s = lin <= 0.0031308 ? 12.92 * lin : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(s * 255));
  };
  Bytes px = Rows(w, h, 64, false, [&](Bytes& row, int y, int width) {
    for (int x = 0; x < width; ++x)
      for (int ch = 0; ch < 4; ++ch) Put16(row, static_cast<std::uint16_t>(stored(x, y, ch)));
  });
  c.straight = c.pixels;
  bool opaque = true;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Alpha is a coverage, not light, so it is scaled without the sRGB curve: 7168 is 0.875 and
      // gives 223.
      const double alpha = std::clamp(stored(x, y, 3) / 8192.0, 0.0, 1.0);
      const Rgba e{to_srgb(stored(x, y, 2)), to_srgb(stored(x, y, 1)), to_srgb(stored(x, y, 0)),
                   static_cast<std::uint8_t>(std::lround(alpha * 255))};
      opaque &= e.a == 255;
      c.pixels[y * w + x] = Premultiply(e);
      c.straight[y * w + x] = Straight(e);
    }
  c.opaque = opaque;
  c.file = AssembleBitmap(headers, px);
  return c;
}

// Every alpha level beside several colours, one colour a row: the lowest
// levels keep least of a colour when it is premultiplied.
FixtureCase AlphaSweep(std::string name) {
  // The column is the alpha and the row picks the colour, so a failing pixel's position names
  // both.
  constexpr int kLevels = 256;
  const Rgba colours[] = {{255, 255, 255, 255}, {255, 128, 1, 255}, {1, 254, 127, 255},
                          {200, 100, 50, 255},  {17, 0, 240, 255},  {0, 0, 0, 255}};
  constexpr int kRows = static_cast<int>(sizeof colours / sizeof colours[0]);
  FixtureCase c = Picture(std::move(name), kLevels, kRows);
  BitmapHeaders headers = WithMasks(124, 3, {0xFF0000}, {0xFF00}, {0xFF}, {0xFF000000});
  headers.width = kLevels;
  headers.height = kRows;
  headers.bits_per_pixel = 32;
  auto colour = [&](int x, int y) {
    Rgba s = colours[y];
    s.a = static_cast<std::uint8_t>(x);
    return s;
  };
  const Bytes px = Rows(kLevels, kRows, 32, false, [&](Bytes& row, int y, int width) {
    for (int x = 0; x < width; ++x) {
      const Rgba s = colour(x, y);
      row.insert(row.end(), {s.b, s.g, s.r, s.a});
    }
  });
  c.straight = c.pixels;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < kLevels; ++x) {
      c.pixels[y * kLevels + x] = Premultiply(colour(x, y));
      c.straight[y * kLevels + x] = Straight(colour(x, y));
    }
  // Only the last column has alpha 255.
  c.opaque = false;
  c.file = AssembleBitmap(headers, px);
  return c;
}

// A hand-written compressed stream and the picture it must paint. Pixels it
// never reaches stay 0 (transparent).
struct StreamCase {
  FixtureCase c;
  bool top_down;
  // Takes rows in the order the stream reaches them, so a case can be written beside its stream.
  // In a bottom-up picture of three rows, file row 0 is y = 2.
  void Set(int x, int file_row, std::uint32_t v) {
    const int y = top_down ? file_row : c.height - 1 - file_row;
    c.pixels[y * c.width + x] = v;
  }
};

// The picture is painted by hand rather than by a second decoder, and `opaque` is likewise the
// caller's word: true only if the stream covers the whole picture. The painter gets the palette,
// which is empty for 24 bits.
FixtureCase Rle(std::string name, int w, int h, int bpp, bool top_down, const Bytes& stream,
                const std::function<void(StreamCase&, const std::vector<Rgba>&)>& paint, bool opaque) {
  StreamCase s{Picture(std::move(name), w, h), top_down};
  BitmapHeaders headers;
  headers.width = w;
  headers.height = top_down ? -h : h;
  headers.bits_per_pixel = static_cast<std::uint16_t>(bpp);
  // The compression follows from the bit count: 8 bits use 1, 4 bits use 2, and 24 bits use 4.
  headers.compression = bpp == 8 ? 1 : bpp == 4 ? 2 : 4;
  if (bpp != 24) headers.palette = Palette(1 << bpp);
  paint(s, headers.palette);
  s.c.opaque = opaque;
  s.c.file = AssembleBitmap(headers, stream);
  return s.c;
}

// Codes are collected bit by bit because they have no fixed length and do not end on byte
// boundaries.
void AppendCode(std::vector<bool>& bits, const char* code) {
  for (const char* p = code; *p; ++p) bits.push_back(*p == '1');
}

// Splits a run into make-up codes, multiples of 64, and one terminating code for the 0 to 63 left.
// A run of 2000 is 31 * 64 = 1984 and then 16.
void AppendRun(std::vector<bool>& bits, int run, bool white) {
  using namespace bmp::detail;
  while (run >= 64) {
    const int m = std::min(run / 64, 40);
    // Multiples up to 27 have a code per colour; from 28, a run of 1792, both colours share one
    // table. Hence the differing index bases: 31 is entry 3 of the shared table, 1 is entry 0 of a
    // colour's.
    if (m > 27)
      AppendCode(bits, kSharedMakeup[m - 28]);
    else
      AppendCode(bits, (white ? kWhiteMakeup : kBlackMakeup)[m - 1]);
    run -= m * 64;
  }
  // Written even when nothing is left, as the terminating code is what ends a run.
  AppendCode(bits, (white ? kWhiteTerminating : kBlackTerminating)[run]);
}

// One-bit rows of white (0) and black (1) runs, coded with T.4 1D codes.
FixtureCase Huffman(std::string name, int w, int h) {
  FixtureCase c = Picture(std::move(name), w, h);
  // Here y is the stored row, counted from the bottom. Row 0 is black at columns 0, 3, 6 and so
  // on, and stripes widen by one pixel a row.
  auto bit = [&](int x, int y) { return ((x / (y + 1)) + y) % 3 == 0 ? 1 : 0; };
  std::vector<bool> bits;
  for (int y = 0; y < h; ++y) {
    // Only even rows start with an end-of-line code, so the decoder must cope with rows both with
    // and without one.
    if (y % 2 == 0) AppendCode(bits, bmp::detail::kEndOfLine);
    int x = 0;
    // A coded row starts with white. Row 0 begins black, so its first code is a white run of 0;
    // without it the colours would be swapped along the row.
    bool white = true;
    while (x < w) {
      int run = 0;
      while (x + run < w && bit(x + run, y) == (white ? 0 : 1)) ++run;
      AppendRun(bits, run, white);
      x += run;
      white = !white;
    }
  }
  // Rounded up to whole bytes; the bits after the last code stay 0.
  Bytes stream((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i)
    if (bits[i]) stream[i / 8] |= 0x80 >> (i % 8);
  BitmapHeaders headers;
  headers.width = w;
  headers.height = h;
  headers.bits_per_pixel = 1;
  headers.compression = 3;
  headers.palette = {Rgba{250, 250, 240, 255}, Rgba{10, 20, 30, 255}};
  // The pattern was made in stored order, so the rows are turned over here.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.pixels[(h - 1 - y) * w + x] = Opaque(headers.palette[bit(x, y)]);
  c.file = AssembleBitmap(headers, stream);
  return c;
}

BitmapHeaders Header(std::uint32_t size) {
  BitmapHeaders headers;
  headers.header_size = size;
  return headers;
}

Bytes Bits24(int w, int h) { return Bgr24("x", w, h, false).file; }

}  // namespace

// Rounds v * a / 255 to the nearest whole number in integers. At alpha 1, a level of 127 gives 509
// / 510 = 0 and 128 gives 511 / 510 = 1.
std::uint32_t Premultiply(Rgba c) {
  auto mul = [&](std::uint8_t v) { return static_cast<std::uint32_t>((v * c.a * 2 + 255) / 510); };
  return (static_cast<std::uint32_t>(c.a) << 24) | (mul(c.r) << 16) | (mul(c.g) << 8) | mul(c.b);
}

// Keeps the colour even at alpha 0, where the premultiplied form is all zero.
std::uint32_t Straight(Rgba c) { return (static_cast<std::uint32_t>(c.a) << 24) | (c.r << 16) | (c.g << 8) | c.b; }

// Has no pixels: when an error is expected, the tests compare nothing else.
FixtureCase Failure(std::string name, Expect expect, Bytes file) {
  FixtureCase c;
  c.name = std::move(name);
  c.expect = expect;
  c.file = std::move(file);
  return c;
}

// Names become test names, so they must be unique and made of letters, digits and underscores. The
// first case must stay a valid bitmap, since a decoder test takes it as one.
std::vector<FixtureCase> AllCases() {
  std::vector<FixtureCase> all;
  const Mask none{0};

  // Palettes: every bit count, odd widths, each header size.
  all.push_back(Indexed("pal1_w13", 13, 5, 1, Header(40), 2, 2));
  all.push_back(Indexed("pal2_w9", 9, 4, 2, Header(40), 4, 4));
  all.push_back(Indexed("pal4_w7", 7, 5, 4, Header(40), 16, 16));
  all.push_back(Indexed("pal8_w5", 5, 6, 8, Header(40), 256, 256));
  all.push_back(Indexed("pal8_topdown", 6, 5, 8, Header(40), 200, 200, true));
  all.push_back(Indexed("pal8_os2v1", 5, 4, 8, Header(12), 256, 256));
  all.push_back(Indexed("pal1_os2v1", 11, 3, 1, Header(12), 2, 2));
  all.push_back(Indexed("pal4_os2v2_16", 7, 3, 4, Header(16), 16, 16));
  all.push_back(Indexed("pal8_os2v2_64", 5, 3, 8, Header(64), 256, 256));
  all.push_back(Indexed("pal8_v2", 5, 3, 8, Header(52), 256, 256));
  all.push_back(Indexed("pal8_v3", 5, 3, 8, Header(56), 256, 256));
  all.push_back(Indexed("pal8_v4", 5, 3, 8, Header(108), 256, 256));
  all.push_back(Indexed("pal8_v5", 5, 3, 8, Header(124), 256, 256));
  {
    BitmapHeaders headers = Header(40);
    headers.clr_used = 6;
    // Indices up to 11 with six colours: the rest are opaque black.
    all.push_back(Indexed("pal8_short_palette", 7, 4, 8, headers, 6, 12));
    headers.clr_used = 300;  // more than four bits can address
    all.push_back(Indexed("pal4_long_palette", 7, 4, 4, headers, 300, 16));
    headers.clr_used = 3;
    all.push_back(Indexed("pal1_index_past_palette", 9, 3, 1, Header(40), 1, 2));
  }
  {
    BitmapHeaders headers = Header(40);
    // The pixels start at byte 155, so a decoder that reads on from the palette's end, byte 118,
    // gets junk.
    headers.off_bits = 14 + 40 + 16 * 4 + 37;  // a gap of junk before the pixels
    all.push_back(Indexed("pal4_offset_gap", 7, 3, 4, headers, 16, 16));
    // clrUsed 0 but room for only 5 entries before the pixels.
    headers.off_bits = 14 + 40 + 5 * 4;
    // Indices run to 8 while five entries fit before the pixels, so 5 to 8 must be black and not
    // colours read out of the pixel data.
    FixtureCase c = Indexed("pal8_palette_cut_by_offset", 5, 3, 8, headers, 5, 9);
    all.push_back(c);
  }

  // 24 and 32 bits.
  for (int w = 1; w <= 4; ++w) all.push_back(Bgr24("rgb24_w" + std::to_string(w), w, 3, false));
  // Wide enough for the rows to be converted four pixels at a time, with
  // every length of tail.
  for (int w : {6, 7, 8, 9, 37}) all.push_back(Bgr24("rgb24_w" + std::to_string(w), w, 3, false));
  all.push_back(Bgr24("rgb24_topdown", 5, 4, true));
  all.push_back(Bgr24("rgb24_os2v1", 5, 3, false, 12));
  {
    // Built by hand because Masked leaves unused bits 0. Here the fourth byte varies, and taking
    // it for alpha would change the result.
    FixtureCase c = Picture("rgb32_padding_byte", 5, 3);
    BitmapHeaders headers;
    headers.width = 5;
    headers.height = 3;
    headers.bits_per_pixel = 32;
    Bytes px = Rows(5, 3, 32, false, [&](Bytes& row, int y, int w) {
      for (int x = 0; x < w; ++x) {
        const Rgba s = PatternColour(x, y);
        row.insert(row.end(), {s.b, s.g, s.r, static_cast<std::uint8_t>(x * 50)});  // not alpha
      }
    });
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) c.pixels[y * 5 + x] = Opaque(PatternColour(x, y));
    c.file = AssembleBitmap(headers, px);
    all.push_back(c);
  }

  // Masks: defaults, the common ones, unusual widths, alpha of 1 to 16 bits.
  {
    BitmapHeaders headers;
    headers.compression = 0;
    // The headers name no masks: the ones given here are the 5-5-5 layout the decoder must assume
    // by itself.
    all.push_back(Masked("rgb16_555_default", 7, 3, 16, headers, {0x7C00}, {0x03E0}, {0x001F}, none));
  }
  all.push_back(Masked("rgb16_565", 7, 3, 16, WithMasks(40, 3, {0xF800}, {0x07E0}, {0x001F}, none), {0xF800}, {0x07E0},
                       {0x001F}, none));
  all.push_back(Masked("rgb16_664_v3", 5, 3, 16, WithMasks(56, 3, {0xFC00}, {0x03F0}, {0x000F}, none), {0xFC00},
                       {0x03F0}, {0x000F}, none, true));
  all.push_back(Masked("argb16_4444", 5, 3, 16, WithMasks(40, 6, {0x0F00}, {0x00F0}, {0x000F}, {0xF000}), {0x0F00},
                       {0x00F0}, {0x000F}, {0xF000}));
  all.push_back(Masked("argb16_1555_v5", 5, 3, 16, WithMasks(124, 3, {0x7C00}, {0x03E0}, {0x001F}, {0x8000}), {0x7C00},
                       {0x03E0}, {0x001F}, {0x8000}));
  // Green and blue have no bits, so they must read as 0.
  all.push_back(
      Masked("rgb16_red_only_v2", 4, 2, 16, WithMasks(52, 3, {0x3F}, none, none, none), {0x3F}, none, none, none));
  all.push_back(Masked("rgb32_bitfields", 5, 3, 32, WithMasks(40, 3, {0xFF0000}, {0xFF00}, {0xFF}, none), {0xFF0000},
                       {0xFF00}, {0xFF}, none));
  all.push_back(Masked("rgb32_bitfields_swapped", 5, 3, 32, WithMasks(40, 3, {0xFF}, {0xFF00}, {0xFF0000}, none),
                       {0xFF}, {0xFF00}, {0xFF0000}, none));
  all.push_back(Masked("rgb32_101010", 5, 3, 32, WithMasks(40, 3, {0x3FF00000}, {0xFFC00}, {0x3FF}, none), {0x3FF00000},
                       {0xFFC00}, {0x3FF}, none));
  all.push_back(Masked("rgb32_12_12_8", 5, 3, 32, WithMasks(108, 3, {0xFFF00000}, {0xFFF00}, {0xFF}, none),
                       {0xFFF00000}, {0xFFF00}, {0xFF}, none));
  all.push_back(Masked("argb32_v5", 6, 3, 32, WithMasks(124, 3, {0xFF0000}, {0xFF00}, {0xFF}, {0xFF000000}), {0xFF0000},
                       {0xFF00}, {0xFF}, {0xFF000000}));
  all.push_back(Masked("argb32_alphabitfields", 6, 3, 32, WithMasks(40, 6, {0xFF0000}, {0xFF00}, {0xFF}, {0xFF000000}),
                       {0xFF0000}, {0xFF00}, {0xFF}, {0xFF000000}));
  // Two bits of alpha give the levels 0, 85, 170 and 255: at (2,0) the source alpha 122 is stored
  // as 1 and reads as 85.
  all.push_back(Masked("argb32_2_10_10_10", 5, 3, 32, WithMasks(124, 3, {0x3FF00000}, {0xFFC00}, {0x3FF}, {0xC0000000}),
                       {0x3FF00000}, {0xFFC00}, {0x3FF}, {0xC0000000}));
  all.push_back(Masked("argb32_16bit_alpha", 5, 3, 32, WithMasks(40, 6, {0xFF00}, {0xF0}, {0xF}, {0xFFFF0000}),
                       {0xFF00}, {0xF0}, {0xF}, {0xFFFF0000}));
  all.push_back(Bgra64("rgba64", 6, 3));
  all.push_back(AlphaSweep("argb32_alpha_sweep"));

  // RLE8: runs, literals with padding, end of line, end of picture.
  all.push_back(Rle(
      "rle8_runs_and_literals", 6, 3, 8, false,
      {4, 9, 0, 3, 1, 2, 3, 0, /*row 0: 9 9 9 9 1 2, one clipped*/ 0, 0, 6, 7, 0, 0, 0, 4, 5, 6, 7, 8, 2, 9, 0, 1},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        const int row0[6] = {9, 9, 9, 9, 1, 2};
        const int row2[6] = {5, 6, 7, 8, 9, 9};
        for (int x = 0; x < 6; ++x) {
          s.Set(x, 0, Opaque(p[row0[x]]));
          s.Set(x, 1, Opaque(p[7]));
          s.Set(x, 2, Opaque(p[row2[x]]));
        }
      },
      true));
  all.push_back(Rle(
      "rle8_delta_and_early_end_of_line", 5, 4, 8, false,
      {2, 3, 0, 2, 1, 1, /*to (3,1)*/ 1, 4, 0, 0, /*row 2 empty*/ 0, 0, 1, 5, 0, 1},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        // The run leaves the position at (2,0), and the delta adds 1 and 1, giving (3,1). Two
        // end-of-line codes then lead to the start of row 3.
        s.Set(0, 0, Opaque(p[3]));
        s.Set(1, 0, Opaque(p[3]));
        s.Set(3, 1, Opaque(p[4]));
        s.Set(0, 3, Opaque(p[5]));
      },
      false));
  all.push_back(Rle(
      "rle8_topdown", 3, 2, 8, true, {3, 1, 0, 0, 0, 3, 2, 3, 4, 0},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        // This stream stops after the literal's padding byte with no end-of-picture code, and the
        // picture is still complete.
        for (int x = 0; x < 3; ++x) s.Set(x, 0, Opaque(p[1]));
        for (int x = 0; x < 3; ++x) s.Set(x, 1, Opaque(p[2 + x]));
      },
      true));
  all.push_back(Rle(
      "rle8_overruns", 3, 2, 8, false,
      {255, 1, 255, 2, 0, 0, /*row 0 clipped*/ 0, 2, 200, 200, /*delta far past*/ 3, 3, 0, 1},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        // The delta jumps to row 201 of a two-row picture, so the run after it must paint nothing.
        // Row 1 stays transparent.
        for (int x = 0; x < 3; ++x) s.Set(x, 0, Opaque(p[1]));
      },
      false));
  all.push_back(Rle(
      "rle8_stream_cut", 4, 2, 8, false, {4, 6, 0, 0, 0, 5, 1, 2},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        // The literal promises five pixels and the data ends after two: those two show and the
        // rest of the row stays transparent.
        for (int x = 0; x < 4; ++x) s.Set(x, 0, Opaque(p[6]));
        s.Set(0, 1, Opaque(p[1]));
        s.Set(1, 1, Opaque(p[2]));
      },
      false));
  all.push_back(Rle(
      "rle8_past_last_row", 2, 1, 8, false, {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        // The runs on rows 1 and 2 fall outside this one-row picture. The huge-picture test finds
        // this case by name, enlarges it and expects colours 1, 2 and 3 on successive rows, so the
        // stream must keep them.
        s.Set(0, 0, Opaque(p[1]));
        s.Set(1, 0, Opaque(p[1]));
      },
      true));
  // RLE4: alternating colours in runs, odd literal lengths.
  all.push_back(Rle(
      "rle4_runs_and_literals", 7, 2, 4, false, {5, 0x12, 0, 0, 0, 7, 0x34, 0x56, 0x78, 0x90, 0, 1},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        // A run alternates the two halves of its byte, high half first, and an odd length ends on
        // the first colour.
        const int row0[5] = {1, 2, 1, 2, 1};
        for (int x = 0; x < 5; ++x) s.Set(x, 0, Opaque(p[row0[x]]));
        // Seven pixels take four bytes, the last half byte unused; four is even, so no padding
        // byte follows.
        const int row1[7] = {3, 4, 5, 6, 7, 8, 9};
        for (int x = 0; x < 7; ++x) s.Set(x, 1, Opaque(p[row1[x]]));
      },
      false));
  all.push_back(Rle(
      "rle4_delta", 4, 3, 4, false, {0, 2, 2, 1, 2, 0xAB, 0, 1},
      [](StreamCase& s, const std::vector<Rgba>& p) {
        s.Set(2, 1, Opaque(p[10]));
        s.Set(3, 1, Opaque(p[11]));
      },
      false));
  // OS/2 RLE24: three-byte colours in runs and literals.
  all.push_back(Rle(
      "rle24_runs_and_literals", 3, 2, 24, false, {3, 10, 20, 30, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 1},
      [](StreamCase& s, const std::vector<Rgba>&) {
        // Colours are stored blue first, so 10, 20, 30 is red 30. The literal's nine bytes need
        // one more to make the count even.
        for (int x = 0; x < 3; ++x) s.Set(x, 0, Opaque(Rgba{30, 20, 10, 255}));
        s.Set(0, 1, Opaque(Rgba{3, 2, 1, 255}));
        s.Set(1, 1, Opaque(Rgba{6, 5, 4, 255}));
        s.Set(2, 1, Opaque(Rgba{9, 8, 7, 255}));
      },
      true));
  all.push_back(Huffman("huffman1d", 2000, 4));
  all.push_back(Huffman("huffman1d_narrow", 13, 5));

  // Pixel data cut short: the rows present show, the rest is transparent.
  {
    FixtureCase c = Bgr24("rgb24_truncated_pixels", 4, 4, false);
    // Stored bottom-up: the first row whole, the second cut after two and a
    // third pixels, the top two rows gone.
    c.file.resize(c.file.size() - 48 + 12 + 7);
    // The first eight entries are the top two rows, stored last and lost. In the row below, the
    // third pixel has one byte of its three and must not show.
    for (int i = 0; i < 8; ++i) c.pixels[i] = 0;
    for (int x = 2; x < 4; ++x) c.pixels[8 + x] = 0;
    c.opaque = false;
    c.qt_agrees = false;
    all.push_back(c);
  }
  {
    // A wide row cut after 20 pixels and two bytes: the top row (stored
    // last) keeps its first 20 pixels.
    FixtureCase c = Bgr24("rgb24_truncated_wide_row", 37, 2, false);
    // Rows are 112 bytes with padding. The 62 bytes kept of the last one are 20 whole pixels and
    // two bytes of the next, which stays transparent.
    c.file.resize(c.file.size() - 112 + 60 + 2);
    for (int x = 20; x < 37; ++x) c.pixels[x] = 0;
    c.opaque = false;
    c.qt_agrees = false;
    all.push_back(c);
  }

  // Not pictures, damaged, unsupported, too large.
  all.push_back(Failure("text_file", Expect::kNotBitmap, Bytes{'h', 'e', 'l', 'l', 'o', '\n'}));
  all.push_back(Failure("empty_file", Expect::kNotBitmap, Bytes{}));
  all.push_back(Failure("magic_only", Expect::kDamaged, Bytes{'B', 'M'}));
  // Writes a little-endian value over a copy, so `good` stays usable for the next case. The field
  // must lie inside the bytes given.
  auto patched = [](Bytes b, std::size_t at, std::uint32_t v, int n = 4) {
    for (int i = 0; i < n; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
    return b;
  };
  const Bytes good = Bits24(3, 2);
  all.push_back(Failure("width_zero", Expect::kDamaged, patched(good, 18, 0)));
  all.push_back(Failure("width_negative", Expect::kDamaged, patched(good, 18, static_cast<std::uint32_t>(-3))));
  all.push_back(Failure("height_zero", Expect::kDamaged, patched(good, 22, 0)));
  // A negative height means top-down, but this one has no positive counterpart in 32 bits.
  all.push_back(Failure("height_int_min", Expect::kDamaged, patched(good, 22, 0x80000000u)));
  all.push_back(Failure("bit_count_7", Expect::kDamaged, patched(good, 28, 7, 2)));
  all.push_back(Failure("compression_99", Expect::kDamaged, patched(good, 30, 99)));
  all.push_back(Failure("rle8_with_24_bits", Expect::kDamaged, patched(good, 30, 1)));
  all.push_back(Failure("cmyk", Expect::kUnsupported, patched(good, 30, 11)));
  all.push_back(Failure("header_size_13", Expect::kDamaged, patched(good, 14, 13)));
  // Thirty rows make the file long enough to hold a 200-byte header, so the size itself is what is
  // refused; with the two rows of `good` the header would run past the end.
  all.push_back(Failure("header_size_200", Expect::kUnsupported, patched(Bits24(3, 30), 14, 200)));
  all.push_back(Failure("header_past_end", Expect::kDamaged, patched(good, 14, 1000000)));
  all.push_back(Failure("pixels_offset_past_end", Expect::kDamaged, patched(good, 10, 0xFFFFFFF0u)));
  all.push_back(Failure("cut_in_header", Expect::kDamaged, Bytes(good.begin(), good.begin() + 30)));
  {
    const Bytes pal = Indexed("p", 4, 2, 8, Header(40), 256, 256).file;
    // Keeps 100 of the 1024 palette bytes, which is 25 entries.
    all.push_back(Failure("cut_in_palette", Expect::kDamaged, Bytes(pal.begin(), pal.begin() + 54 + 100)));
    BitmapHeaders headers = WithMasks(40, 3, {0xF0F0}, {0x0F00}, {0x000F}, none);
    headers.bits_per_pixel = 16;
    headers.width = 2;
    all.push_back(Failure("mask_with_hole", Expect::kUnsupported, AssembleBitmap(headers, Bytes(4, 0))));
    headers = WithMasks(40, 3, {0x7C00}, {0x3E0}, {0x1F}, none);
    headers.bits_per_pixel = 16;
    headers.width = 2;
    Bytes cut = AssembleBitmap(headers, Bytes(4, 0));
    // The masks start at byte 54, so the cut falls two bytes into the second one.
    all.push_back(Failure("cut_in_masks", Expect::kDamaged, Bytes(cut.begin(), cut.begin() + 60)));
  }
  all.push_back(Failure("huge_declared", Expect::kTooLarge, patched(patched(good, 18, 2000000), 22, 2000000)));
  // Both sides are 2147483647, the height as a negative number. At four bytes a pixel the size
  // just fits 64 unsigned bits and overflows 64 signed ones.
  all.push_back(
      Failure("huge_declared_topdown", Expect::kTooLarge, patched(patched(good, 18, 0x7FFFFFFF), 22, 0x80000001u)));
  // The bit count changes along with the compression, or the mismatch would be refused as damage
  // first. A run-length file may be far smaller than its picture, so the declared size alone must
  // be what trips the limit.
  all.push_back(Failure("huge_declared_rle", Expect::kTooLarge,
                        patched(patched(patched(patched(good, 28, 8, 2), 30, 1), 18, 100000), 22, 100000)));
  // Pixels without alpha, and those no stream reached, are the same in both forms.
  for (FixtureCase& c : all)
    if (c.straight.empty()) c.straight = c.pixels;
  return all;
}

}  // namespace bmp_test
