// Run-length encoded pixels: Windows RLE8 and RLE4, and OS/2 RLE24.
#include "bitmap_compressed.h"

#include "bitmap_pixels.h"
#include "bitmap_stream_cursor.h"

namespace bmp::detail {

// A stream that ends early is not an error. What was decoded stays, Finish fills the rest
// transparent, and the result is then false.
bool DecodeRle(std::span<const std::uint8_t> file, const Layout& L, const Target& target, bool target_is_zeroed) {
  StreamCursor out(L, target, target_is_zeroed);
  const std::uint8_t* p = file.data() + L.pixel_offset;
  const std::uint8_t* const end = file.data() + file.size();
  const int bytes_per_pixel = L.encoding == Encoding::kRle24 ? 3 : 1;
  auto left = [&] { return static_cast<std::size_t>(end - p); };
  auto bgr = [](const std::uint8_t* s) { return Opaque(s[2], s[1], s[0]); };

  // Every command takes at least two bytes, so a single trailing byte is ignored. A nonzero count
  // is a run; a count of 0 makes the value an escape code.
  while (!out.Done() && left() >= 2) {
    const int count = p[0];
    const int value = p[1];
    if (count > 0) {
      switch (L.encoding) {
        case Encoding::kRle8:
          out.Run(L.palette[value], count);
          p += 2;
          break;
        case Encoding::kRle4: {
          // Two colours alternate, high nibble first.
          const std::uint32_t first = L.palette[value >> 4], second = L.palette[value & 15];
          // The colour follows i, not the column, so a run starting at an odd x still begins with
          // the high nibble: 05 12 gives 1 2 1 2 1.
          for (int i = 0; i < count && out.x() < out.width(); ++i) out.Put(i % 2 ? second : first);
          p += 2;
          break;
        }
        default:
          // The loop vouches for two bytes only, and this run needs four: the count and three
          // colour bytes.
          if (left() < 4) goto end_of_data;
          out.Run(bgr(p + 1), count);
          p += 4;
          break;
      }
      continue;
    }
    p += 2;
    if (value == 0) {
      out.NextLine();
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (left() < 2) break;
      out.Delta(p[0], p[1]);
      p += 2;
    } else {
      // A literal run, padded to a whole number of 16-bit words.
      const int n = value;
      // Five RLE4 pixels take 3 bytes and are padded to 4; three RLE24 pixels take 9, padded to
      // 10.
      std::size_t bytes = L.encoding == Encoding::kRle4 ? (n + 1) / 2 : static_cast<std::size_t>(n) * bytes_per_pixel;
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      const bool whole = left() >= bytes;
      if (!whole) bytes = left();
      switch (L.encoding) {
        case Encoding::kRle8:
          for (std::size_t i = 0; i < bytes; ++i) out.Put(L.palette[p[i]]);
          break;
        case Encoding::kRle4:
          for (int i = 0; i < n && static_cast<std::size_t>(i / 2) < bytes; ++i)
            out.Put(L.palette[i % 2 ? (p[i / 2] & 15) : (p[i / 2] >> 4)]);
          break;
        default:
          for (std::size_t i = 0; i + 3 <= bytes; i += 3) out.Put(bgr(p + i));
          break;
      }
      // If only the pad byte is missing, the pixels are already written; stopping here keeps p
      // from passing the end.
      if (!whole || left() < padded) break;
      p += padded;
    }
  }
end_of_data:
  out.Finish();
  return out.opaque();
}

}  // namespace bmp::detail
