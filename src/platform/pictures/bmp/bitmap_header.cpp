// Reading and checking the file header, the info header in all its sizes,
// the masks and the palette. Nothing here allocates pixel memory.
#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <span>

#include "bitmap_bytes.h"
#include "bitmap_decoder.h"
#include "bitmap_pixels.h"
#include "bitmap_window.h"

namespace bmp {
namespace {

using detail::Le16;
using detail::Le32;
using detail::Le32Signed;

constexpr std::size_t kFileHeaderSize = 14;
// Everything the headers hold lies within the file header, the largest info
// header (masks inside it, or right after a 40-byte one) and a palette of
// 256 four-byte entries right after that.
constexpr std::size_t kLongestInfo = 124 + 256 * 4;
constexpr std::size_t kLongestHead = kFileHeaderSize + kLongestInfo;
// QImage keeps bytes-per-line in an int; far beyond any limit a user sets.
constexpr std::uint64_t kMaxSide = 1u << 28;
// Masks sit right after the 40 bytes every Windows info header shares.
constexpr std::size_t kMasksAt = 40;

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

// The info header's fields, whichever of its sizes the file uses.
struct InfoHeader {
  std::span<const std::uint8_t> bytes;  // from its start to the end of what was read
  std::uint32_t size = 0;
  bool os2_v1 = false;  // the 12-byte header of OS/2 1.x
  bool os2_v2 = false;  // OS/2 2.x, which may stop after any field
  std::int64_t width = 0, height = 0;
  int bits_per_pixel = 0;
  std::uint32_t compression = kRgb, size_image = 0, clr_used = 0;

  // The 32-bit field at `at`; a field an OS/2 2.x header stops before is zero.
  std::uint32_t Field(std::size_t at) const { return at + 4 <= size ? Le32(bytes.data() + at) : 0; }
};

// `bytes` from the start of the info header; all of the header must be there.
Error ReadInfoHeader(std::span<const std::uint8_t> bytes, InfoHeader* info) {
  info->bytes = bytes;
  info->size = Le32(bytes.data());
  if (info->size < 12 || (info->size > 12 && info->size < 16)) return Error::kDamaged;
  if (info->size > bytes.size()) return Error::kDamaged;
  if (info->size > 64 && !IsWindowsHeaderSize(info->size)) return Error::kUnsupported;
  info->os2_v1 = info->size == 12;
  info->os2_v2 = !info->os2_v1 && !IsWindowsHeaderSize(info->size);
  if (info->os2_v1) {
    info->width = Le16(bytes.data() + 4);
    info->height = Le16(bytes.data() + 6);
    info->bits_per_pixel = Le16(bytes.data() + 10);
  } else {
    info->width = Le32Signed(bytes.data() + 4);
    info->height = Le32Signed(bytes.data() + 8);
    info->bits_per_pixel = Le16(bytes.data() + 14);
    info->compression = info->Field(16);
    info->size_image = info->Field(20);
    info->clr_used = info->Field(32);
  }
  return Error::kNone;
}

// The encoding the compression and the bit count declare, and how many
// masks follow the header's shared fields (0, 3 or 4).
Error ChooseEncoding(const InfoHeader& info, Layout* layout, int* mask_count) {
  const int bpp = info.bits_per_pixel;
  layout->bits_per_pixel = bpp;
  *mask_count = 0;
  // Compression numbers 3 and 4 mean other things to OS/2; a 40-byte header
  // with a bit count only OS/2 pairs them with is an OS/2 file too.
  const bool os2_meaning =
      info.os2_v2 ||
      (info.size == 40 && ((info.compression == kBitfields && bpp == 1) || (info.compression == kJpeg && bpp == 24)));
  switch (info.compression) {
    case kRgb:
      switch (bpp) {
        case 1:
        case 2:
        case 4:
        case 8:
          layout->encoding = Encoding::kIndexed;
          return Error::kNone;
        case 16:
          layout->encoding = Encoding::kMasked16;
          return Error::kNone;
        case 24:
          layout->encoding = Encoding::kBgr24;
          return Error::kNone;
        case 32:
          layout->encoding = Encoding::kBgrx32;
          return Error::kNone;
        case 64:
          layout->encoding = Encoding::kBgra64;
          return Error::kNone;
        default:
          return Error::kDamaged;
      }
    case kRle8:
      if (bpp != 8) return Error::kDamaged;
      layout->encoding = Encoding::kRle8;
      return Error::kNone;
    case kRle4:
      if (bpp != 4) return Error::kDamaged;
      layout->encoding = Encoding::kRle4;
      return Error::kNone;
    case kBitfields:
      if (os2_meaning) {
        if (bpp != 1) return Error::kDamaged;
        layout->encoding = Encoding::kHuffman1d;
        return Error::kNone;
      }
      [[fallthrough]];
    case kAlphaBitfields:
      if (info.os2_v1 || info.os2_v2) return Error::kDamaged;
      if (bpp != 16 && bpp != 32) return Error::kDamaged;
      layout->encoding = bpp == 16 ? Encoding::kMasked16 : Encoding::kMasked32;
      *mask_count = (info.compression == kAlphaBitfields || info.size >= 56) ? 4 : 3;
      return Error::kNone;
    case kJpeg:
      if (os2_meaning) {
        if (bpp != 24) return Error::kDamaged;
        layout->encoding = Encoding::kRle24;
        return Error::kNone;
      }
      layout->encoding = Encoding::kEmbeddedJpeg;
      return Error::kNone;
    case kPng:
      if (info.os2_v2) return Error::kDamaged;
      layout->encoding = Encoding::kEmbeddedPng;
      return Error::kNone;
    case kCmyk:
    case kCmykRle8:
    case kCmykRle4:
      return Error::kUnsupported;
    default:
      return Error::kDamaged;
  }
}

bool IsEmbedded(Encoding encoding) { return encoding == Encoding::kEmbeddedJpeg || encoding == Encoding::kEmbeddedPng; }

// The picture's sides and orientation, and the size of its output, checked
// before the palette so that a tiny file declaring a huge picture is
// refused for its size. An embedded stream carries its own size, which the
// caller's reader checks.
Error ReadSize(const InfoHeader& info, std::size_t max_output_bytes, Layout* layout) {
  const std::int64_t width = info.width;
  std::int64_t height = info.height;
  if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) return Error::kDamaged;
  layout->top_down = height < 0;
  if (height < 0) height = -height;
  if (IsEmbedded(layout->encoding)) {
    layout->width = static_cast<int>(std::min<std::int64_t>(width, kMaxSide));
    layout->height = static_cast<int>(std::min<std::int64_t>(height, kMaxSide));
    return Error::kNone;
  }
  if (static_cast<std::uint64_t>(width) > kMaxSide || static_cast<std::uint64_t>(height) > kMaxSide)
    return Error::kTooLarge;
  layout->width = static_cast<int>(width);
  layout->height = static_cast<int>(height);
  const auto output = detail::CheckedMul(static_cast<std::size_t>(width) * 4, static_cast<std::size_t>(height));
  if (!output || *output > max_output_bytes) return Error::kTooLarge;
  layout->output_bytes = *output;
  const auto bits_per_row = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(info.bits_per_pixel);
  layout->row_bytes = static_cast<std::size_t>((bits_per_row + 31) / 32 * 4);
  return Error::kNone;
}

// An embedded stream runs from `off_bits` to the end of the file, or for
// as many bytes as the header says, if fewer.
Error LocateEmbedded(const InfoHeader& info, std::uint32_t off_bits, std::size_t file_size, Layout* layout) {
  if (off_bits >= file_size) return Error::kDamaged;
  layout->embedded_offset = off_bits;
  layout->embedded_size = file_size - off_bits;
  if (info.size_image != 0 && info.size_image < layout->embedded_size) layout->embedded_size = info.size_image;
  return Error::kNone;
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

// The channel masks, and where the palette starts, counted from the start
// of the info header: masks sit inside the header from V2 on, after a
// 40-byte header otherwise. 16 bits without masks are 5-5-5.
Error ReadMasks(const InfoHeader& info, int mask_count, Layout* layout, std::size_t* palette_at) {
  const int bpp = info.bits_per_pixel;
  *palette_at = info.size;
  if (mask_count == 0) {
    if (bpp == 16) {
      ReadMask(0x7C00, 16, &layout->red);
      ReadMask(0x03E0, 16, &layout->green);
      ReadMask(0x001F, 16, &layout->blue);
    }
    return Error::kNone;
  }
  const std::size_t masks_end = kMasksAt + 4 * static_cast<std::size_t>(mask_count);
  if (masks_end > info.bytes.size()) return Error::kDamaged;
  *palette_at = std::max(*palette_at, masks_end);
  const std::uint8_t* masks = info.bytes.data() + kMasksAt;
  if (!ReadMask(Le32(masks), bpp, &layout->red) || !ReadMask(Le32(masks + 4), bpp, &layout->green) ||
      !ReadMask(Le32(masks + 8), bpp, &layout->blue) ||
      !ReadMask(mask_count == 4 ? Le32(masks + 12) : 0, bpp, &layout->alpha))
    return Error::kUnsupported;
  if (bpp == 32 && layout->red.mask == 0xFF0000 && layout->green.mask == 0xFF00 && layout->blue.mask == 0xFF) {
    if (layout->alpha.mask == 0) layout->encoding = Encoding::kBgrx32;
    if (layout->alpha.mask == 0xFF000000u) layout->encoding = Encoding::kBgra32;
  }
  return Error::kNone;
}

bool MayHaveAlpha(const Layout& layout) {
  switch (layout.encoding) {
    case Encoding::kBgra64:
    case Encoding::kRle8:
    case Encoding::kRle4:
    case Encoding::kRle24:
    case Encoding::kHuffman1d:
      return true;
    default:
      return layout.alpha.bits > 0;
  }
}

// The palette at `palette_at` from the start of the info header: as many
// entries as declared, but no more than `room` bytes hold (where the
// pixels start) and no more than the bit count can address. Entries past
// it are opaque black.
Error ReadPalette(const InfoHeader& info, std::size_t palette_at, std::size_t room, Layout* layout) {
  layout->palette.fill(detail::Opaque(0, 0, 0));
  const int bpp = info.bits_per_pixel;
  if (bpp > 8) return Error::kNone;
  const std::size_t entry = info.os2_v1 ? 3 : 4;
  std::size_t count = (info.clr_used != 0 && !info.os2_v1) ? info.clr_used : (std::size_t{1} << bpp);
  count = std::min({count, std::size_t{1} << bpp, room / entry});
  if (!detail::FitsWithin(palette_at, count * entry, info.bytes.size())) return Error::kDamaged;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* colour = info.bytes.data() + palette_at + i * entry;
    layout->palette[i] = detail::Opaque(colour[2], colour[1], colour[0]);
  }
  layout->palette_entries = static_cast<int>(count);
  return Error::kNone;
}

// The largest profiles in use (printers' CMYK tables) take a few
// megabytes; a larger one is no profile anyone wrote, and reading it would
// cost more than the picture.
constexpr std::size_t kMaxProfileBytes = std::size_t{8} << 20;

// A V5 profile, located from the start of the info header (`info_offset`
// in the file). A profile pointing outside the file, or larger than any
// real one, is ignored rather than losing the picture.
void FindProfile(const InfoHeader& info, std::size_t info_offset, std::size_t file_size, Layout* layout) {
  if (info.size < 124 || info.Field(56) != kProfileEmbedded) return;
  const std::size_t at = info_offset + static_cast<std::size_t>(info.Field(112));
  const std::size_t length = info.Field(116);
  if (length > 0 && length <= kMaxProfileBytes && detail::FitsWithin(at, length, file_size)) {
    layout->icc_offset = at;
    layout->icc_size = length;
  }
}

// Whether any of the `pixel_bytes` of 32-bit pixels at the layout's pixel
// offset has a non-zero alpha byte. Pixels the file ends before have none.
bool AnyAlpha(const ByteSource& source, const Layout& layout, std::size_t pixel_bytes) {
  detail::SourceWindow in(source, std::min(pixel_bytes, std::size_t{64} << 10));
  for (std::size_t done = 0; done < pixel_bytes;) {
    const std::size_t at = layout.pixel_offset + done;
    const std::size_t have = std::min(in.Get(at, 4, pixel_bytes - done), pixel_bytes - done) & ~std::size_t{3};
    if (have == 0) return false;
    const std::uint8_t* pixels = in.At(at);
    for (std::size_t i = 3; i < have; i += 4)
      if (pixels[i] != 0) return true;
    done += have;
  }
  return false;
}

Inspection Fail(Error error) {
  Inspection failed;
  failed.error = error;
  return failed;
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
  const std::size_t file_size = head.size() < scratch.size() ? head.size() : source.size();
  if (head.size() < 2 || head[0] != 'B' || head[1] != 'M') return Fail(Error::kNotBitmap);
  if (head.size() < kFileHeaderSize + 4) return Fail(Error::kDamaged);
  const std::uint32_t off_bits = Le32(head.data() + 10);

  Inspection result;
  Layout& layout = result.layout;
  InfoHeader info;
  int mask_count = 0;
  if (const Error e = ReadInfoHeader(head.subspan(kFileHeaderSize), &info); e != Error::kNone) return Fail(e);
  if (const Error e = ChooseEncoding(info, &layout, &mask_count); e != Error::kNone) return Fail(e);
  if (const Error e = ReadSize(info, max_output_bytes, &layout); e != Error::kNone) return Fail(e);
  if (IsEmbedded(layout.encoding)) {
    const Error e = LocateEmbedded(info, off_bits, file_size, &layout);
    return e == Error::kNone ? result : Fail(e);
  }

  std::size_t palette_at = 0;
  if (const Error e = ReadMasks(info, mask_count, &layout, &palette_at); e != Error::kNone) return Fail(e);
  layout.may_have_alpha = MayHaveAlpha(layout);
  // The palette ends where the pixels start, unless they overlap it.
  const std::size_t palette_start = kFileHeaderSize + palette_at;
  const std::size_t room =
      off_bits > palette_start ? off_bits - palette_start : std::numeric_limits<std::size_t>::max();
  if (const Error e = ReadPalette(info, palette_at, room, &layout); e != Error::kNone) return Fail(e);

  if (off_bits >= file_size) return Fail(Error::kDamaged);
  layout.pixel_offset = off_bits;
  FindProfile(info, kFileHeaderSize, file_size, &layout);
  return result;
}

Inspection InspectIconImage(const ByteSource& source, std::size_t offset, std::size_t max_output_bytes) {
  std::array<std::uint8_t, kLongestInfo> scratch;
  const std::span<const std::uint8_t> head = source.Read(offset, scratch);
  const std::size_t file_size = head.size() < scratch.size() ? offset + head.size() : source.size();
  if (head.size() < 4) return Fail(Error::kDamaged);

  Inspection result;
  Layout& layout = result.layout;
  InfoHeader info;
  int mask_count = 0;
  if (const Error e = ReadInfoHeader(head, &info); e != Error::kNone) return Fail(e);
  if (info.compression != kRgb) return Fail(Error::kUnsupported);
  // The info header counts the mask's rows with the pixels'.
  info.height /= 2;
  if (const Error e = ChooseEncoding(info, &layout, &mask_count); e != Error::kNone) return Fail(e);
  if (layout.encoding == Encoding::kBgra64) return Fail(Error::kUnsupported);
  if (const Error e = ReadSize(info, max_output_bytes, &layout); e != Error::kNone) return Fail(e);
  std::size_t palette_at = 0;
  if (const Error e = ReadMasks(info, mask_count, &layout, &palette_at); e != Error::kNone) return Fail(e);
  const std::size_t no_limit = std::numeric_limits<std::size_t>::max();
  if (const Error e = ReadPalette(info, palette_at, no_limit, &layout); e != Error::kNone) return Fail(e);

  // The pixels follow the palette, and the mask the pixels. The palette
  // lies within what was read of the file, so its end does not wrap.
  const std::size_t entry = info.os2_v1 ? 3 : 4;
  layout.pixel_offset = offset + palette_at + static_cast<std::size_t>(layout.palette_entries) * entry;
  if (layout.pixel_offset >= file_size) return Fail(Error::kDamaged);
  const auto rows = static_cast<std::size_t>(layout.height);
  const auto pixel_bytes = detail::CheckedMul(layout.row_bytes, rows);
  const std::size_t mask_row_bytes = (static_cast<std::size_t>(layout.width) + 31) / 32 * 4;
  const auto mask_bytes = detail::CheckedMul(mask_row_bytes, rows);
  if (!pixel_bytes || !mask_bytes || !detail::FitsWithin(layout.pixel_offset, *pixel_bytes, no_limit) ||
      !detail::FitsWithin(layout.pixel_offset + *pixel_bytes, *mask_bytes, no_limit))
    return Fail(Error::kDamaged);
  layout.may_have_alpha = true;
  if (layout.encoding == Encoding::kBgrx32 && AnyAlpha(source, layout, *pixel_bytes)) {
    layout.encoding = Encoding::kBgra32;
    ReadMask(0xFF000000u, 32, &layout.alpha);
    return result;
  }
  layout.mask_offset = layout.pixel_offset + *pixel_bytes;
  layout.mask_row_bytes = mask_row_bytes;
  return result;
}

}  // namespace bmp
