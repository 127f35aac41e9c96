#include "bitmap_rows.h"

#include <array>
#include <cmath>
#include <cstring>

#include "bitmap_bytes.h"
#include "bitmap_pixels.h"

namespace bmp::detail {
namespace {

std::uint32_t Channel(std::uint32_t v, const ChannelMask& m) {
  if (m.bits == 0) return 0;
  return ScaleTo8((v & m.mask) >> m.shift, m.bits);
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
[[gnu::always_inline]] inline std::uint32_t FromMasks(std::uint32_t v, const Layout& L) {
  const std::uint32_t a = L.alpha.bits ? Channel(v, L.alpha) : 255;
  return Packed<kForm>(Channel(v, L.red), Channel(v, L.green), Channel(v, L.blue), a);
}

// 64-bit pixels hold signed 2.13 fixed point in linear light: 8192 is 1.0.
constexpr int kOne64 = 8192;

const std::array<std::uint8_t, kOne64 + 1>& LinearToSrgb() {
  static const auto table = [] {
    std::array<std::uint8_t, kOne64 + 1> t{};
    for (int i = 0; i <= kOne64; ++i) {
      const double lin = static_cast<double>(i) / kOne64;
      const double s = lin <= 0.0031308 ? 12.92 * lin : 1.055 * std::pow(lin, 1 / 2.4) - 0.055;
      t[i] = static_cast<std::uint8_t>(std::lround(s * 255));
    }
    return t;
  }();
  return table;
}

int Clamp64(std::int16_t v) { return v < 0 ? 0 : (v > kOne64 ? kOne64 : v); }

template <int kBits>
bool Indexed(const Layout& L, const std::uint8_t* src, int count, std::uint32_t* dst) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  const auto& pal = L.palette;
  int x = 0;
  for (; x + kPerByte <= count; x += kPerByte) {
    const unsigned byte = *src++;
    for (int i = 0; i < kPerByte; ++i) dst[x + i] = pal[(byte >> (8 - kBits * (i + 1))) & kMask];
  }
  if (x < count) {
    const unsigned byte = *src;
    for (int i = 0; x < count; ++i, ++x) dst[x] = pal[(byte >> (8 - kBits * (i + 1))) & kMask];
  }
  return true;
}

// The portable loop: four pixels from three little-endian words, one load
// per pixel instead of three byte loads.
void Bgr24Words(const std::uint8_t* src, int count, std::uint32_t* dst) {
  int x = 0;
  for (; x + 4 <= count; x += 4, src += 12) {
    const std::uint32_t a = Le32(src), b = Le32(src + 4), c = Le32(src + 8);
    dst[x] = a | 0xFF000000u;
    dst[x + 1] = (a >> 24) | (b << 8) | 0xFF000000u;
    dst[x + 2] = (b >> 16) | (c << 16) | 0xFF000000u;
    dst[x + 3] = (c >> 8) | 0xFF000000u;
  }
  for (int i = 0; x < count; ++x, ++i) {
    const std::uint8_t* s = src + 3 * i;
    dst[x] = Opaque(s[2], s[1], s[0]);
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
bool ConvertRowAs(const Layout& L, const RowTables& tables, const std::uint8_t* src, int count, std::uint32_t* dst) {
  switch (L.encoding) {
    case Encoding::kIndexed:
      switch (L.bits_per_pixel) {
        case 1:
          return Indexed<1>(L, src, count, dst);
        case 2:
          return Indexed<2>(L, src, count, dst);
        case 4:
          return Indexed<4>(L, src, count, dst);
        default:
          for (int x = 0; x < count; ++x) dst[x] = L.palette[src[x]];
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
        const std::uint8_t* s = src + 4 * x;
        all &= s[3];
        dst[x] = Packed<kForm>(s[2], s[1], s[0], s[3]);
      }
      return all == 0xFF;
    }
    case Encoding::kMasked32: {
      bool opaque = true;
      for (int x = 0; x < count; ++x) {
        const std::uint32_t px = FromMasks<kForm>(Le32(src + 4 * x), L);
        opaque &= (px >> 24) == 0xFF;
        dst[x] = px;
      }
      return opaque;
    }
    case Encoding::kBgra64: {
      const auto& srgb = LinearToSrgb();
      bool opaque = true;
      for (int x = 0; x < count; ++x) {
        const std::uint8_t* s = src + 8 * x;
        auto at = [&](int i) { return Clamp64(static_cast<std::int16_t>(Le16(s + 2 * i))); };
        // Alpha is not a light level, so it scales linearly.
        const std::uint32_t a = (static_cast<std::uint32_t>(at(3)) * 510 + kOne64) / (2 * kOne64);
        opaque &= a == 255;
        dst[x] = Packed<kForm>(srgb[at(2)], srgb[at(1)], srgb[at(0)], a);
      }
      return opaque;
    }
    default:
      return false;
  }
}

}  // namespace

void PrepareRowTables(const Layout& L, AlphaForm alpha, RowTables* tables) {
  tables->straight = alpha == AlphaForm::kStraight;
  if (L.encoding != Encoding::kMasked16) return;
  tables->by_value16.resize(65536);
  for (std::uint32_t v = 0; v < 65536; ++v)
    tables->by_value16[v] =
        tables->straight ? FromMasks<AlphaForm::kStraight>(v, L) : FromMasks<AlphaForm::kPremultiplied>(v, L);
}

bool ConvertRow(const Layout& L, const RowTables& tables, const std::uint8_t* src, int count, std::uint32_t* dst) {
  return tables.straight ? ConvertRowAs<AlphaForm::kStraight>(L, tables, src, count, dst)
                         : ConvertRowAs<AlphaForm::kPremultiplied>(L, tables, src, count, dst);
}

}  // namespace bmp::detail
