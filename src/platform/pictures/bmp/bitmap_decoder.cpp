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

  // Applies the mask of stored row `row` to its first `count` pixels, as
  // far as the file holds it; true when it made any of them transparent.
  bool Mask(detail::SourceWindow& masks, int row, int count, std::uint32_t* dst) const {
    const std::size_t row_data = (static_cast<std::size_t>(layout.width) + 7) / 8;
    const std::size_t start = layout.mask_offset + static_cast<std::size_t>(row) * layout.mask_row_bytes;
    const std::size_t have = std::min(row_data, masks.Get(start, row_data, masks.capacity()));
    const int covered = static_cast<int>(std::min(static_cast<std::size_t>(count), have * 8));
    return covered > 0 && detail::ApplyMask(masks.At(start), covered, tables.straight, dst);
  }

  // True when all rows came out opaque.
  bool Band(const detail::StoredRows& rows) const {
    const std::size_t bits_per_pixel = static_cast<std::size_t>(layout.bits_per_pixel);
    const std::size_t row_data = (static_cast<std::size_t>(layout.width) * bits_per_pixel + 7) / 8;
    const std::size_t band_start = layout.pixel_offset + static_cast<std::size_t>(rows.first) * layout.row_bytes;
    const std::size_t band_end = layout.pixel_offset + static_cast<std::size_t>(rows.last) * layout.row_bytes;
    // Whole rows a read at a time, never past the band.
    detail::SourceWindow in(source,
                            std::max(layout.row_bytes, std::min(options.bytes_per_read, band_end - band_start)));
    // An icon's mask, read beside the pixels; it reads nothing otherwise.
    detail::SourceWindow masks(source, std::max(layout.mask_row_bytes, options.bytes_per_read));
    bool opaque = true;
    for (int row = rows.first; row < rows.last; ++row) {
      std::uint32_t* dst = rows.Row(layout, row);
      // Rows past the end of the file stay transparent; the row the file
      // ends in keeps the whole pixels it has.
      const std::size_t start = layout.pixel_offset + static_cast<std::size_t>(row) * layout.row_bytes;
      const std::size_t have = std::min(row_data, in.Get(start, row_data, band_end - start));
      const int count = static_cast<int>(std::min(static_cast<std::size_t>(layout.width), have * 8 / bits_per_pixel));
      if (count > 0) opaque &= detail::ConvertRow(layout, tables, in.At(start), count, dst);
      if (count > 0 && layout.mask_row_bytes != 0) opaque &= !Mask(masks, row, count, dst);
      if (count < layout.width) {
        if (!options.target_is_zeroed) std::fill(dst + count, dst + layout.width, detail::kTransparent);
        opaque = false;
      }
    }
    return opaque;
  }
};

}  // namespace

bool RowsAreIndependent(Encoding encoding) noexcept {
  switch (encoding) {
    case Encoding::kIndexed:
    case Encoding::kMasked16:
    case Encoding::kBgr24:
    case Encoding::kBgrx32:
    case Encoding::kBgra32:
    case Encoding::kMasked32:
    case Encoding::kBgra64:
      return true;
    case Encoding::kRle8:
    case Encoding::kRle4:
    case Encoding::kRle24:
    case Encoding::kHuffman1d:
    case Encoding::kEmbeddedJpeg:
    case Encoding::kEmbeddedPng:
      return false;
  }
  return false;
}

void detail::DropWindow::operator()(SourceWindow* window) const noexcept { delete window; }

Outcome DecodeRows(const ByteSource& source, const Layout& layout, int first_row, int row_count, const Target& target,
                   const DecodeOptions& options) {
  Outcome outcome;
  if (layout.encoding == Encoding::kEmbeddedJpeg || layout.encoding == Encoding::kEmbeddedPng) {
    outcome.error = Error::kUnsupported;
    return outcome;
  }
  const long long from = std::max(first_row, 0);
  const long long to = std::min<long long>(static_cast<long long>(first_row) + std::max(row_count, 0), layout.height);
  if (from >= to) return outcome;
  detail::StoredRows rows;
  rows.first = static_cast<int>(layout.top_down ? from : layout.height - to);
  rows.last = static_cast<int>(layout.top_down ? to : layout.height - from);
  rows.target = target;
  rows.target_row = first_row;

  switch (layout.encoding) {
    case Encoding::kRle8:
    case Encoding::kRle4:
    case Encoding::kRle24:
      outcome.opaque = detail::DecodeRle(source, layout, rows, options);
      return outcome;
    case Encoding::kHuffman1d:
      outcome.opaque = detail::DecodeHuffman1d(source, layout, rows, options);
      return outcome;
    default:
      break;
  }

  detail::RowTables tables;
  detail::PrepareRowTables(layout, options.alpha, &tables);
  const Rows decode{source, layout, tables, options};
  const unsigned bands = detail::BandsFor(layout, rows, options);
  if (bands <= 1) {
    outcome.opaque = decode.Band(rows);
    return outcome;
  }
  std::vector<char> opaque(bands, 0);
  RunParts(bands, [&](unsigned i) { opaque[i] = decode.Band(rows.Band(i, bands)); });
  outcome.opaque = std::all_of(opaque.begin(), opaque.end(), [](char band_opaque) { return band_opaque != 0; });
  return outcome;
}

}  // namespace bmp
