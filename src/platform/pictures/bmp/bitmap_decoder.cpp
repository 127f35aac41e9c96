// Dispatch, and the uncompressed path: rows are independent, so large
// pictures are split into bands of rows decoded on worker threads, each
// writing its own rows of the caller's buffer.
#include "bitmap_decoder.h"

#include <algorithm>
#include <vector>

#include "bitmap_bands.h"
#include "bitmap_compressed.h"
#include "bitmap_pixels.h"
#include "bitmap_rows.h"

namespace bmp {
namespace {

struct Rows {
  std::span<const std::uint8_t> file;
  const Layout& layout;
  const Target& target;
  const detail::RowTables& tables;
  const DecodeOptions& options;

  // Decodes stored rows [first, last); true when all came out opaque.
  bool Band(int first, int last) const {
    const Layout& L = layout;
    const std::size_t row_data = (static_cast<std::size_t>(L.width) * L.bits_per_pixel + 7) / 8;
    std::size_t data_end = file.size();  // a copying reader may find the file shorter
    std::size_t released = std::min(L.pixel_offset + static_cast<std::size_t>(first) * L.row_bytes, data_end);
    const std::size_t band_end = L.pixel_offset + static_cast<std::size_t>(last) * L.row_bytes;
    // Rows copied out by options.read_source: the file's bytes [held_at, held_at + held).
    std::vector<std::uint8_t> copied;
    std::size_t held_at = 0, held = 0;
    bool opaque = true;
    for (int r = first; r < last; ++r) {
      const std::size_t out_row = L.top_down ? r : (L.height - 1 - r);
      std::uint32_t* dst = target.pixels + out_row * target.stride;
      // Rows past the end of the file stay transparent; the row the file
      // ends in keeps the whole pixels it has.
      const std::size_t start = L.pixel_offset + static_cast<std::size_t>(r) * L.row_bytes;
      int count = 0;
      const std::uint8_t* src = nullptr;
      if (start < data_end) {
        std::size_t have = std::min(row_data, data_end - start);
        if (!options.read_source) {
          src = file.data() + start;
        } else {
          if (start < held_at || start + have > held_at + held) {
            // Whole rows up to a chunk, never past the band or the file.
            if (copied.empty()) copied.resize(std::max(detail::kReleaseChunk, L.row_bytes));
            held_at = start;
            const std::size_t want = std::min({copied.size(), band_end - start, data_end - start});
            held = std::min(want, options.read_source(start, {copied.data(), want}));
            if (held < want) data_end = start + held;
            have = std::min(have, held);
          }
          src = copied.data() + (start - held_at);
        }
        count = static_cast<int>(std::min<std::size_t>(L.width, have * 8 / L.bits_per_pixel));
      }
      if (count > 0) opaque &= detail::ConvertRow(L, tables, src, count, dst);
      if (count < L.width) {
        if (!options.target_is_zeroed) std::fill(dst + count, dst + L.width, detail::kTransparent);
        opaque = false;
      }
      if (options.read_source) continue;
      const std::size_t consumed = std::min(start + L.row_bytes, data_end);
      if (options.release_source && consumed - released >= detail::kReleaseChunk) {
        options.release_source(released, consumed - released);
        released = consumed;
      }
    }
    const std::size_t read_end = std::min(band_end, data_end);
    if (!options.read_source && options.release_source && read_end > released)
      options.release_source(released, read_end - released);
    return opaque;
  }
};

}  // namespace

Outcome Decode(std::span<const std::uint8_t> file, const Layout& L, const Target& target,
               const DecodeOptions& options) {
  Outcome outcome;
  switch (L.encoding) {
    case Encoding::kEmbeddedJpeg:
    case Encoding::kEmbeddedPng:
      outcome.error = Error::kUnsupported;
      return outcome;
    case Encoding::kRle8:
    case Encoding::kRle4:
    case Encoding::kRle24:
      outcome.opaque = detail::DecodeRle(file, L, target, options, detail::BandsFor(L, options));
      return outcome;
    case Encoding::kHuffman1d:
      outcome.opaque = detail::DecodeHuffman1d(file, L, target, options.target_is_zeroed);
      return outcome;
    default:
      break;
  }

  detail::RowTables tables;
  detail::PrepareRowTables(L, &tables);
  const Rows rows{file, L, target, tables, options};

  const unsigned bands = detail::BandsFor(L, options);
  if (bands <= 1) {
    outcome.opaque = rows.Band(0, L.height);
    return outcome;
  }
  std::vector<char> opaque(bands, 0);
  detail::RunBands(bands, [&](unsigned i) {
    opaque[i] = rows.Band(detail::BandStart(L.height, i, bands), detail::BandStart(L.height, i + 1, bands));
  });
  outcome.opaque = std::all_of(opaque.begin(), opaque.end(), [](char o) { return o != 0; });
  return outcome;
}

}  // namespace bmp
