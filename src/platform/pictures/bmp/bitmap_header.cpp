// Reading and checking the file header, the info header in all its sizes,
// the masks and the palette. Nothing here allocates pixel memory.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>

#include "bitmap_bytes.h"
#include "bitmap_decoder.h"
#include "bitmap_pixels.h"

namespace bmp {
namespace {

using detail::Le16;
using detail::Le32;
using detail::Le32Signed;

constexpr std::size_t kFileHeaderSize = 14;
// Everything the headers hold lies within the file header, the largest info
// header (masks inside it, or right after a 40-byte one) and a palette of
// 256 four-byte entries right after that.
constexpr std::size_t kLongestHead = kFileHeaderSize + 124 + 256 * 4;
// QImage keeps bytes-per-line in an int; far beyond any limit a user sets.
constexpr std::uint64_t kMaxSide = 1u << 28;

enum Compression : std::uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitfields = 3,  // Huffman 1D in OS/2 files
  kJpeg = 4,       // RLE24 in OS/2 files
  kPng = 5,
  kAlphaBitfields = 6,
  kCmyk = 11,
  kCmykRle8 = 12,
  kCmykRle4 = 13,
};

constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

bool IsWindowsHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Masks must be one run of set bits that fits in the pixel.
bool ReadMask(std::uint32_t mask, int bits_per_pixel, ChannelMask* out) {
  out->mask = mask;
  if (mask == 0) return true;
  if (bits_per_pixel < 32 && (mask >> bits_per_pixel) != 0) return false;
  out->shift = std::countr_zero(mask);
  out->bits = std::popcount(mask);
  const std::uint32_t run = mask >> out->shift;
  return (run & (run + 1)) == 0;
}

Inspection Fail(Error e) {
  Inspection r;
  r.error = e;
  return r;
}

}  // namespace

const char* ErrorMessage(Error error) noexcept {
  switch (error) {
    case Error::kNone:
      return "no error";
    case Error::kNotBitmap:
      return "not a bitmap file";
    case Error::kDamaged:
      return "damaged bitmap file";
    case Error::kUnsupported:
      return "unsupported kind of bitmap";
    case Error::kTooLarge:
      return "picture too large for the memory limit";
  }
  return "unknown error";
}

Inspection Inspect(const ByteSource& source, std::size_t max_output_bytes) {
  std::array<std::uint8_t, kLongestHead> scratch;
  const std::span<const std::uint8_t> head = source.Read(0, scratch);
  // Header fields are read from `head`; where the pixels and the profile
  // lie is checked against the file's size, which a short read tells.
  const std::size_t have = head.size();
  const std::size_t size = have < scratch.size() ? have : source.size();
  const std::uint8_t* p = head.data();
  if (have < 2 || p[0] != 'B' || p[1] != 'M') return Fail(Error::kNotBitmap);
  if (have < kFileHeaderSize + 4) return Fail(Error::kDamaged);

  Inspection result;
  Layout& L = result.layout;
  const std::uint32_t off_bits = Le32(p + 10);
  const std::uint32_t header_size = Le32(p + 14);
  if (header_size < 12 || (header_size > 12 && header_size < 16)) return Fail(Error::kDamaged);
  if (!detail::FitsWithin(kFileHeaderSize, header_size, have)) return Fail(Error::kDamaged);
  if (header_size > 64 && !IsWindowsHeaderSize(header_size)) return Fail(Error::kUnsupported);
  const std::uint8_t* h = p + kFileHeaderSize;
  const bool os2_v1 = header_size == 12;
  const bool os2_v2 = !os2_v1 && !IsWindowsHeaderSize(header_size);

  // OS/2 2.x headers may stop after any field; the missing ones are zero.
  auto field = [&](std::size_t at) -> std::uint32_t { return at + 4 <= header_size ? Le32(h + at) : 0; };

  std::int64_t width, height;
  std::uint32_t compression = kRgb, clr_used = 0, size_image = 0;
  if (os2_v1) {
    width = Le16(h + 4);
    height = Le16(h + 6);
    L.bits_per_pixel = Le16(h + 10);
  } else {
    width = Le32Signed(h + 4);
    height = Le32Signed(h + 8);
    L.bits_per_pixel = Le16(h + 14);
    compression = field(16);
    size_image = field(20);
    clr_used = field(32);
  }
  const int bpp = L.bits_per_pixel;

  // Compression numbers 3 and 4 mean other things to OS/2; a 40-byte header
  // with a bit count only OS/2 pairs them with is an OS/2 file too.
  const bool os2_meaning =
      os2_v2 || (header_size == 40 && ((compression == kBitfields && bpp == 1) || (compression == kJpeg && bpp == 24)));
  int mask_count = 0;
  switch (compression) {
    case kRgb:
      switch (bpp) {
        case 1:
        case 2:
        case 4:
        case 8:
          L.encoding = Encoding::kIndexed;
          break;
        case 16:
          L.encoding = Encoding::kMasked16;
          break;
        case 24:
          L.encoding = Encoding::kBgr24;
          break;
        case 32:
          L.encoding = Encoding::kBgrx32;
          break;
        case 64:
          L.encoding = Encoding::kBgra64;
          break;
        default:
          return Fail(Error::kDamaged);
      }
      break;
    case kRle8:
      if (bpp != 8) return Fail(Error::kDamaged);
      L.encoding = Encoding::kRle8;
      break;
    case kRle4:
      if (bpp != 4) return Fail(Error::kDamaged);
      L.encoding = Encoding::kRle4;
      break;
    case kBitfields:
      if (os2_meaning) {
        if (bpp != 1) return Fail(Error::kDamaged);
        L.encoding = Encoding::kHuffman1d;
        break;
      }
      [[fallthrough]];
    case kAlphaBitfields:
      if (os2_v1 || os2_v2) return Fail(Error::kDamaged);
      if (bpp != 16 && bpp != 32) return Fail(Error::kDamaged);
      L.encoding = bpp == 16 ? Encoding::kMasked16 : Encoding::kMasked32;
      mask_count = (compression == kAlphaBitfields || header_size >= 56) ? 4 : 3;
      break;
    case kJpeg:
      if (os2_meaning) {
        if (bpp != 24) return Fail(Error::kDamaged);
        L.encoding = Encoding::kRle24;
        break;
      }
      L.encoding = Encoding::kEmbeddedJpeg;
      break;
    case kPng:
      if (os2_v2) return Fail(Error::kDamaged);
      L.encoding = Encoding::kEmbeddedPng;
      break;
    case kCmyk:
    case kCmykRle8:
    case kCmykRle4:
      return Fail(Error::kUnsupported);
    default:
      return Fail(Error::kDamaged);
  }

  if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) return Fail(Error::kDamaged);
  L.top_down = height < 0;
  if (height < 0) height = -height;

  // An embedded stream carries its own size; Qt's reader checks it.
  if (L.encoding == Encoding::kEmbeddedJpeg || L.encoding == Encoding::kEmbeddedPng) {
    if (off_bits >= size) return Fail(Error::kDamaged);
    L.embedded_offset = off_bits;
    L.embedded_size = size - off_bits;
    if (size_image != 0 && size_image < L.embedded_size) L.embedded_size = size_image;
    L.width = static_cast<int>(std::min<std::int64_t>(width, kMaxSide));
    L.height = static_cast<int>(std::min<std::int64_t>(height, kMaxSide));
    return result;
  }

  if (static_cast<std::uint64_t>(width) > kMaxSide || static_cast<std::uint64_t>(height) > kMaxSide)
    return Fail(Error::kTooLarge);
  L.width = static_cast<int>(width);
  L.height = static_cast<int>(height);
  // Checked before the palette, so a tiny file declaring a huge picture is
  // refused for its size.
  const auto out = detail::CheckedMul(static_cast<std::size_t>(width) * 4, static_cast<std::size_t>(height));
  if (!out || *out > max_output_bytes) return Fail(Error::kTooLarge);
  L.output_bytes = *out;

  // Masks sit right after the 40 fields every Windows header shares: inside
  // the header from V2 on, after a 40-byte header otherwise.
  std::size_t palette_start = kFileHeaderSize + header_size;
  if (mask_count > 0) {
    const std::size_t masks_end = kFileHeaderSize + 40 + 4 * mask_count;
    if (masks_end > have) return Fail(Error::kDamaged);
    palette_start = std::max(palette_start, masks_end);
    const std::uint8_t* m = p + kFileHeaderSize + 40;
    if (!ReadMask(Le32(m), bpp, &L.red) || !ReadMask(Le32(m + 4), bpp, &L.green) ||
        !ReadMask(Le32(m + 8), bpp, &L.blue) || !ReadMask(mask_count == 4 ? Le32(m + 12) : 0, bpp, &L.alpha))
      return Fail(Error::kUnsupported);
    if (bpp == 32 && L.red.mask == 0xFF0000 && L.green.mask == 0xFF00 && L.blue.mask == 0xFF) {
      if (L.alpha.mask == 0) L.encoding = Encoding::kBgrx32;
      if (L.alpha.mask == 0xFF000000u) L.encoding = Encoding::kBgra32;
    }
  } else if (bpp == 16) {
    ReadMask(0x7C00, 16, &L.red);
    ReadMask(0x03E0, 16, &L.green);
    ReadMask(0x001F, 16, &L.blue);
  }
  L.may_have_alpha = L.alpha.bits > 0 || L.encoding == Encoding::kBgra64 || L.encoding == Encoding::kRle8 ||
                     L.encoding == Encoding::kRle4 || L.encoding == Encoding::kRle24 ||
                     L.encoding == Encoding::kHuffman1d;

  // The palette: as many entries as declared, but no more than fit before
  // the pixels and no more than the bit count can address.
  L.palette.fill(detail::Opaque(0, 0, 0));
  if (bpp <= 8) {
    const std::size_t entry = os2_v1 ? 3 : 4;
    std::size_t count = (clr_used != 0 && !os2_v1) ? clr_used : (std::size_t{1} << bpp);
    count = std::min(count, std::size_t{1} << bpp);
    if (off_bits > palette_start) count = std::min<std::size_t>(count, (off_bits - palette_start) / entry);
    if (!detail::FitsWithin(palette_start, count * entry, have)) return Fail(Error::kDamaged);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint8_t* e = p + palette_start + i * entry;
      L.palette[i] = detail::Opaque(e[2], e[1], e[0]);
    }
    L.palette_entries = static_cast<int>(count);
  }

  if (off_bits >= size) return Fail(Error::kDamaged);
  L.pixel_offset = off_bits;
  L.row_bytes = static_cast<std::size_t>((static_cast<std::uint64_t>(width) * bpp + 31) / 32 * 4);

  // A V5 profile is located from the start of the info header. A profile
  // pointing outside the file is ignored rather than losing the picture.
  if (header_size >= 124 && field(56) == kProfileEmbedded) {
    const std::size_t at = kFileHeaderSize + static_cast<std::size_t>(field(112));
    const std::size_t length = field(116);
    if (length > 0 && detail::FitsWithin(at, length, size)) {
      L.icc_offset = at;
      L.icc_size = length;
    }
  }

  return result;
}

}  // namespace bmp
