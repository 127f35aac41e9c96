#include "icon_cases.h"

#include <cstdint>
#include <functional>
#include <string>

namespace bmp_test {
namespace {

Rgba Colour(int x, int y) {
  return Rgba{static_cast<std::uint8_t>(x * 41 + y * 17 + 3), static_cast<std::uint8_t>((x * 19) ^ (y * 53)),
              static_cast<std::uint8_t>((x + 2 * y) * 67 + 9), 255};
}

// Where the mask makes the picture transparent: a corner, a diagonal and
// the last column, so that set bits fall in every byte of a row.
bool Masked(int x, int y, int width) { return (x == 0 && y == 0) || (x + y) % 5 == 0 || x == width - 1; }

// Rows bottom first, each padded to four bytes, from a writer of one row.
Bytes BottomUp(int width, int height, int bits_per_pixel, const std::function<void(Bytes&, int)>& row_of) {
  Bytes rows;
  for (int y = height - 1; y >= 0; --y) {
    Bytes row;
    row_of(row, y);
    row.resize(RowBytes(width, bits_per_pixel), 0);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  return rows;
}

Bytes MaskRows(int width, int height, const std::function<bool(int, int)>& transparent) {
  return BottomUp(width, height, 1, [&](Bytes& row, int y) {
    row.assign((width + 7) / 8, 0);
    for (int x = 0; x < width; ++x)
      if (transparent(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  });
}

// The expected pixels of a picture whose straight colour is `at(x, y)`.
FixtureCase Expected(std::string name, int width, int height, const std::function<Rgba(int, int)>& at) {
  FixtureCase c;
  c.name = std::move(name);
  c.width = width;
  c.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgba colour = at(x, y);
      c.pixels.push_back(Premultiply(colour));
      c.straight.push_back(Straight(colour));
      c.opaque &= colour.a == 255;
    }
  return c;
}

BitmapHeaders IconHeaders(int width, int height, int bits_per_pixel) {
  BitmapHeaders headers;
  headers.width = width;
  headers.height = height;
  headers.bits_per_pixel = static_cast<std::uint16_t>(bits_per_pixel);
  return headers;
}

// True colour as most icons hold it: the colour rows are black where the
// mask makes the picture transparent.
FixtureCase TrueColour(std::string name, int width, int height) {
  const auto shown = [&](int x, int y) { return Masked(x, y, width) ? Rgba{0, 0, 0, 0} : Colour(x, y); };
  FixtureCase c = Expected(std::move(name), width, height, shown);
  const Bytes pixels = BottomUp(width, height, 24, [&](Bytes& row, int y) {
    for (int x = 0; x < width; ++x) row.insert(row.end(), {shown(x, y).b, shown(x, y).g, shown(x, y).r});
  });
  const Bytes image = IconBitmap(IconHeaders(width, height, 24), pixels,
                                 MaskRows(width, height, [&](int x, int y) { return Masked(x, y, width); }));
  c.file = IconOf(image, width, height);
  return c;
}

// Indexed colours behind a mask; where the mask is set the colour stays as
// stored, with no alpha.
FixtureCase Indexed(std::string name, int width, int height, int bits_per_pixel) {
  const int colours = 1 << bits_per_pixel;
  std::vector<Rgba> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back(Rgba{static_cast<std::uint8_t>(i * 29 + 11), static_cast<std::uint8_t>(250 - i * 7),
                           static_cast<std::uint8_t>(i * 101), 255});
  const auto index = [&](int x, int y) { return (x * 7 + y * 3 + x * y) % colours; };
  FixtureCase c = Expected(std::move(name), width, height, [&](int x, int y) {
    Rgba colour = palette[static_cast<std::size_t>(index(x, y))];
    if (Masked(x, y, width)) colour.a = 0;
    return colour;
  });
  const Bytes pixels = BottomUp(width, height, bits_per_pixel, [&](Bytes& row, int y) {
    row.assign((static_cast<std::size_t>(width) * bits_per_pixel + 7) / 8, 0);
    for (int x = 0; x < width; ++x) {
      const int bit = x * bits_per_pixel;
      row[static_cast<std::size_t>(bit / 8)] |=
          static_cast<std::uint8_t>(index(x, y) << (8 - bits_per_pixel - bit % 8));
    }
  });
  BitmapHeaders headers = IconHeaders(width, height, bits_per_pixel);
  headers.palette = palette;
  c.file =
      IconOf(IconBitmap(headers, pixels, MaskRows(width, height, [&](int x, int y) { return Masked(x, y, width); })),
             width, height);
  return c;
}

// 32 bits with an alpha channel, faint pixels among them, which keep every
// bit of their colour; the mask (set where alpha is 0, as writers do) is
// not what decides.
FixtureCase FaintAlpha(std::string name, int width, int height) {
  const std::uint8_t levels[] = {0, 1, 2, 3, 5, 8, 16, 40, 128, 254, 255};
  const auto shown = [&](int x, int y) {
    Rgba colour = Colour(x, y);
    colour.a = levels[static_cast<std::size_t>(x + y * width) % sizeof levels];
    return colour;
  };
  FixtureCase c = Expected(std::move(name), width, height, shown);
  const Bytes pixels = BottomUp(width, height, 32, [&](Bytes& row, int y) {
    for (int x = 0; x < width; ++x) row.insert(row.end(), {shown(x, y).b, shown(x, y).g, shown(x, y).r, shown(x, y).a});
  });
  // A mask that disagrees with alpha in places: alpha decides.
  c.file = IconOf(IconBitmap(IconHeaders(width, height, 32), pixels,
                             MaskRows(width, height, [&](int x, int y) { return shown(x, y).a == 0 || x == 1; })),
                  width, height);
  return c;
}

// 32 bits whose alpha bytes are all zero: old writers' pictures, which the
// mask makes transparent.
FixtureCase ZeroAlpha(std::string name, int width, int height) {
  FixtureCase c = Expected(std::move(name), width, height, [&](int x, int y) {
    Rgba colour = Colour(x, y);
    if (Masked(x, y, width)) colour.a = 0;
    return colour;
  });
  const Bytes pixels = BottomUp(width, height, 32, [&](Bytes& row, int y) {
    for (int x = 0; x < width; ++x) row.insert(row.end(), {Colour(x, y).b, Colour(x, y).g, Colour(x, y).r, 0});
  });
  c.file = IconOf(IconBitmap(IconHeaders(width, height, 32), pixels,
                             MaskRows(width, height, [&](int x, int y) { return Masked(x, y, width); })),
                  width, height);
  return c;
}

Bytes Patched(Bytes file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return file;
}

}  // namespace

std::vector<FixtureCase> IconCases() {
  std::vector<FixtureCase> all;
  all.push_back(TrueColour("icon24_mask", 37, 5));  // mask rows of 8 bytes
  all.push_back(TrueColour("icon24_mask_narrow", 3, 4));
  FixtureCase cursor = TrueColour("cursor24_mask", 6, 6);
  cursor.file[2] = 2;  // a cursor's directory
  all.push_back(cursor);
  all.push_back(Indexed("icon1_mask", 11, 3, 1));
  all.push_back(Indexed("icon4_mask", 9, 4, 4));
  all.push_back(Indexed("icon8_mask", 5, 3, 8));
  all.push_back(FaintAlpha("icon32_faint_alpha", 7, 5));
  all.push_back(ZeroAlpha("icon32_zero_alpha_mask", 6, 3));

  const Bytes good = all[0].file;
  constexpr std::size_t kEntry = 6, kImage = 22;  // the directory's first entry, and its image
  all.push_back(Failure("icon_no_images", Expect::kDamaged, Bytes{0, 0, 1, 0, 0, 0}));
  all.push_back(Failure("icon_cut_in_directory", Expect::kDamaged, Bytes(good.begin(), good.begin() + 12)));
  all.push_back(Failure("icon_image_past_end", Expect::kDamaged, Patched(good, kEntry + 12, 0xFFFFFFF0u)));
  all.push_back(Failure("icon_cut_in_header", Expect::kDamaged, Bytes(good.begin(), good.begin() + kImage + 20)));
  all.push_back(Failure("icon_height_one", Expect::kDamaged, Patched(good, kImage + 8, 1)));
  all.push_back(Failure("icon_run_length", Expect::kUnsupported, Patched(good, kImage + 16, 1)));
  all.push_back(Failure("icon_huge_declared", Expect::kTooLarge,
                        Patched(Patched(good, kImage + 4, 2000000), kImage + 8, 4000000)));
  return all;
}

}  // namespace bmp_test
