// The entry point, and the uncompressed path: rows are independent, so any
// range of them is read on its own, and a large range is split into bands
// decoded on worker threads, each writing its own rows of the caller's
// buffer.
#include "bitmap_decoder.h"

#include <algorithm>
#include <vector>

#include "bitmap_bands.h"
#include "bitmap_compressed.h"
#include "bitmap_pixels.h"
#include "bitmap_rows.h"
#include "bitmap_window.h"

namespace bmp {
namespace {

struct Rows {
  const ByteSource& source;
  const Layout& layout;
  const detail::RowTables& tables;
  const DecodeOptions& options;

  // True when all rows came out opaque.
  bool Band(const detail::StoredRows& rows) const {
    const Layout& L = layout;
    const std::size_t row_data = (static_cast<std::size_t>(L.width) * L.bits_per_pixel + 7) / 8;
    const std::size_t band_start = L.pixel_offset + static_cast<std::size_t>(rows.first) * L.row_bytes;
    const std::size_t band_end = L.pixel_offset + static_cast<std::size_t>(rows.last) * L.row_bytes;
    // Whole rows a read at a time, never past the band.
    detail::SourceWindow in(source, std::max(L.row_bytes, std::min(options.bytes_per_read, band_end - band_start)));
    bool opaque = true;
    for (int r = rows.first; r < rows.last; ++r) {
      std::uint32_t* dst = rows.Row(L, r);
      // Rows past the end of the file stay transparent; the row the file
      // ends in keeps the whole pixels it has.
      const std::size_t start = L.pixel_offset + static_cast<std::size_t>(r) * L.row_bytes;
      const std::size_t have = std::min(row_data, in.Get(start, row_data, band_end - start));
      const int count = static_cast<int>(std::min<std::size_t>(L.width, have * 8 / L.bits_per_pixel));
      if (count > 0) opaque &= detail::ConvertRow(L, tables, in.At(start), count, dst);
      if (count < L.width) {
        if (!options.target_is_zeroed) std::fill(dst + count, dst + L.width, detail::kTransparent);
        opaque = false;
      }
    }
    return opaque;
  }
};

}  // namespace

Outcome DecodeRows(const ByteSource& source, const Layout& L, int first_row, int row_count, const Target& target,
                   const DecodeOptions& options) {
  Outcome outcome;
  if (L.encoding == Encoding::kEmbeddedJpeg || L.encoding == Encoding::kEmbeddedPng) {
    outcome.error = Error::kUnsupported;
    return outcome;
  }
  const long long from = std::max(first_row, 0);
  const long long to = std::min<long long>(static_cast<long long>(first_row) + std::max(row_count, 0), L.height);
  if (from >= to) return outcome;
  detail::StoredRows rows;
  rows.first = static_cast<int>(L.top_down ? from : L.height - to);
  rows.last = static_cast<int>(L.top_down ? to : L.height - from);
  rows.target = target;
  rows.target_row = first_row;

  switch (L.encoding) {
    case Encoding::kRle8:
    case Encoding::kRle4:
    case Encoding::kRle24:
      outcome.opaque = detail::DecodeRle(source, L, rows, options);
      return outcome;
    case Encoding::kHuffman1d:
      outcome.opaque = detail::DecodeHuffman1d(source, L, rows, options);
      return outcome;
    default:
      break;
  }

  detail::RowTables tables;
  detail::PrepareRowTables(L, options.alpha, &tables);
  const Rows decode{source, L, tables, options};
  const unsigned bands = detail::BandsFor(L, rows, options);
  if (bands <= 1) {
    outcome.opaque = decode.Band(rows);
    return outcome;
  }
  std::vector<char> opaque(bands, 0);
  detail::RunBands(bands, [&](unsigned i) { opaque[i] = decode.Band(rows.Band(i, bands)); });
  outcome.opaque = std::all_of(opaque.begin(), opaque.end(), [](char o) { return o != 0; });
  return outcome;
}

}  // namespace bmp
