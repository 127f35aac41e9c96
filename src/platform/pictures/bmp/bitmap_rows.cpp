#include "bitmap_rows.h"

#include <array>
#include <cmath>
#include <cstring>

#include "bitmap_bytes.h"
#include "bitmap_pixels.h"

namespace bmp::detail {
namespace {

std::uint32_t Channel(std::uint32_t value, const ChannelMask& channel) {
  if (channel.bits == 0) return 0;
  return ScaleTo8((value & channel.mask) >> channel.shift, channel.bits);
}

// The output form of a colour: premultiplied for painting, or straight.
template <AlphaForm kForm>
constexpr std::uint32_t Packed(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  if constexpr (kForm == AlphaForm::kStraight)
    return Straight(r, g, b, a);
  else
    return Premultiplied(r, g, b, a);
}

// Called for every pixel of a row: with two callers of each form, the
// inliner would otherwise leave it a call.
template <AlphaForm kForm>
[[gnu::always_inline]] inline std::uint32_t FromMasks(std::uint32_t value, const Layout& layout) {
  const std::uint32_t alpha = layout.alpha.bits ? Channel(value, layout.alpha) : 255;
  return Packed<kForm>(Channel(value, layout.red), Channel(value, layout.green), Channel(value, layout.blue), alpha);
}

// 64-bit pixels hold signed 2.13 fixed point in linear light: 8192 is 1.0.
constexpr int kOne64 = 8192;

const std::array<std::uint8_t, kOne64 + 1>& LinearToSrgb() {
  static const auto table = [] {
    std::array<std::uint8_t, kOne64 + 1> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) {
      const double linear = static_cast<double>(i) / kOne64;
      const double srgb = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
      levels[i] = static_cast<std::uint8_t>(std::lround(srgb * 255));
    }
    return levels;
  }();
  return table;
}

std::size_t Clamp64(std::int16_t level) {
  return level < 0 ? 0 : static_cast<std::size_t>(level > kOne64 ? kOne64 : level);
}

template <int kBits>
bool Indexed(const Layout& layout, const std::uint8_t* src, int count, std::uint32_t* dst) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  const auto& palette = layout.palette;
  int x = 0;
  for (; x + kPerByte <= count; x += kPerByte) {
    const unsigned byte = *src++;
    for (int i = 0; i < kPerByte; ++i) dst[x + i] = palette[(byte >> (8 - kBits * (i + 1))) & kMask];
  }
  if (x < count) {
    const unsigned byte = *src;
    for (int i = 0; x < count; ++i, ++x) dst[x] = palette[(byte >> (8 - kBits * (i + 1))) & kMask];
  }
  return true;
}

// The portable loop: four pixels from three little-endian words, one load
// per pixel instead of three byte loads.
void Bgr24Words(const std::uint8_t* src, int count, std::uint32_t* dst) {
  int x = 0;
  for (; x + 4 <= count; x += 4, src += 12) {
    const std::uint32_t word0 = Le32(src), word1 = Le32(src + 4), word2 = Le32(src + 8);
    dst[x] = word0 | 0xFF000000u;
    dst[x + 1] = (word0 >> 24) | (word1 << 8) | 0xFF000000u;
    dst[x + 2] = (word1 >> 16) | (word2 << 16) | 0xFF000000u;
    dst[x + 3] = (word2 >> 8) | 0xFF000000u;
  }
  for (int i = 0; x < count; ++x, ++i) {
    const std::uint8_t* pixel = src + 3 * i;
    dst[x] = Opaque(pixel[2], pixel[1], pixel[0]);
  }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Four pixels per byte shuffle, twice the speed of the portable loop. Every
// x86-64 processor of the last fifteen years can shuffle bytes (SSSE3).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words4 = std::uint32_t __attribute__((vector_size(16)));

__attribute__((target("ssse3"))) void Bgr24Shuffled(const std::uint8_t* src, int count, std::uint32_t* dst) {
  int x = 0;
  // Each step loads 16 bytes for the 12 it uses, so it stops short of the end.
  for (; 3 * x + 16 <= 3 * count; x += 4) {
    Bytes16 v;
    std::memcpy(&v, src + 3 * x, sizeof v);
    const Bytes16 moved = __builtin_shufflevector(v, v, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
    Words4 px;
    std::memcpy(&px, &moved, sizeof px);
    px |= 0xFF000000u;
    std::memcpy(dst + x, &px, sizeof px);
  }
  Bgr24Words(src + 3 * x, count - x, dst + x);
}

void Bgr24(const std::uint8_t* src, int count, std::uint32_t* dst) {
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles)
    Bgr24Shuffled(src, count, dst);
  else
    Bgr24Words(src, count, dst);
}
#else
void Bgr24(const std::uint8_t* src, int count, std::uint32_t* dst) { Bgr24Words(src, count, dst); }
#endif

// One row in the form `kForm` asks for. Only the rows that may hold alpha
// differ between the forms; each form is compiled on its own, so the
// viewer's loops are what they would be alone.
template <AlphaForm kForm>
bool ConvertRowAs(const Layout& layout, const RowTables& tables, const std::uint8_t* src, int count,
                  std::uint32_t* dst) {
  switch (layout.encoding) {
    case Encoding::kIndexed:
      switch (layout.bits_per_pixel) {
        case 1:
          return Indexed<1>(layout, src, count, dst);
        case 2:
          return Indexed<2>(layout, src, count, dst);
        case 4:
          return Indexed<4>(layout, src, count, dst);
        default:
          for (int x = 0; x < count; ++x) dst[x] = layout.palette[src[x]];
          return true;
      }
    case Encoding::kMasked16: {
      // Through the table, built in the form asked for.
      const std::uint32_t* lut = tables.by_value16.data();
      std::uint32_t all = 0xFF000000u;
      for (int x = 0; x < count; ++x) {
        const std::uint32_t px = lut[Le16(src + 2 * x)];
        all &= px;
        dst[x] = px;
      }
      return (all >> 24) == 0xFF;
    }
    case Encoding::kBgr24:
      Bgr24(src, count, dst);
      return true;
    case Encoding::kBgrx32:
      // The fourth byte is padding; many writers leave garbage in it.
      for (int x = 0; x < count; ++x) dst[x] = Le32(src + 4 * x) | 0xFF000000u;
      return true;
    case Encoding::kBgra32: {
      std::uint32_t all = 0xFF;
      for (int x = 0; x < count; ++x) {
        const std::uint8_t* pixel = src + 4 * x;
        all &= pixel[3];
        dst[x] = Packed<kForm>(pixel[2], pixel[1], pixel[0], pixel[3]);
      }
      return all == 0xFF;
    }
    case Encoding::kMasked32: {
      bool opaque = true;
      for (int x = 0; x < count; ++x) {
        const std::uint32_t px = FromMasks<kForm>(Le32(src + 4 * x), layout);
        opaque &= (px >> 24) == 0xFF;
        dst[x] = px;
      }
      return opaque;
    }
    case Encoding::kBgra64: {
      const auto& srgb = LinearToSrgb();
      bool opaque = true;
      for (int x = 0; x < count; ++x) {
        const std::uint8_t* pixel = src + 8 * x;
        auto at = [&](int i) { return Clamp64(static_cast<std::int16_t>(Le16(pixel + 2 * i))); };
        // Alpha is not a light level, so it scales linearly.
        const std::uint32_t alpha = (static_cast<std::uint32_t>(at(3)) * 510 + kOne64) / (2 * kOne64);
        opaque &= alpha == 255;
        dst[x] = Packed<kForm>(srgb[at(2)], srgb[at(1)], srgb[at(0)], alpha);
      }
      return opaque;
    }
    default:
      return false;
  }
}

}  // namespace

void PrepareRowTables(const Layout& layout, AlphaForm alpha, RowTables* tables) {
  tables->straight = alpha == AlphaForm::kStraight;
  if (layout.encoding != Encoding::kMasked16) return;
  tables->by_value16.resize(65536);
  for (std::uint32_t value = 0; value < 65536; ++value)
    tables->by_value16[value] = tables->straight ? FromMasks<AlphaForm::kStraight>(value, layout)
                                                 : FromMasks<AlphaForm::kPremultiplied>(value, layout);
}

bool ConvertRow(const Layout& layout, const RowTables& tables, const std::uint8_t* src, int count, std::uint32_t* dst) {
  return tables.straight ? ConvertRowAs<AlphaForm::kStraight>(layout, tables, src, count, dst)
                         : ConvertRowAs<AlphaForm::kPremultiplied>(layout, tables, src, count, dst);
}

bool ApplyMask(const std::uint8_t* mask, int count, bool straight, std::uint32_t* dst) {
  bool any = false;
  for (int x = 0; x < count; ++x) {
    if (((mask[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
    dst[x] = straight ? dst[x] & 0x00FFFFFFu : kTransparent;
    any = true;
  }
  return any;
}

}  // namespace bmp::detail
