#include "platform/pictures/internal/bitmap_reduction.h"

#include <algorithm>
#include <cstddef>

namespace forms {
namespace {

// Rows [first, last) of the picture, top first, that hold no stored pixels
// at all: those past the end of the file, which decode transparent.
struct EmptyRows {
  int first = 0, last = 0;
};

EmptyRows RowsPastTheFile(const bmp::ByteSource& file, const bmp::Layout& layout) {
  // A compressed stream tells where its rows lie only as it is read.
  if (!bmp::RowsAreIndependent(layout.encoding)) return {};
  const std::size_t stored = file.size() > layout.pixel_offset ? file.size() - layout.pixel_offset : 0;
  const std::size_t rowBytes = std::max<std::size_t>(layout.row_bytes, 1);
  const auto withData =
      static_cast<int>(std::min(static_cast<std::size_t>(layout.height), (stored + rowBytes - 1) / rowBytes));
  // Stored rows come bottom first unless the picture is top-down.
  return layout.top_down ? EmptyRows{withData, layout.height} : EmptyRows{0, layout.height - withData};
}

}  // namespace

bmp::Outcome ReduceInBands(const bmp::ByteSource& file, const bmp::Layout& layout, const bmp::DecodeOptions& options,
                           std::uint32_t* band, int bandRows, AreaReduction& reduction,
                           const std::function<void(int row, const std::uint32_t* pixels)>& eachRow,
                           const BandTransform& transform) {
  const std::size_t width = static_cast<std::size_t>(layout.width);
  const EmptyRows empty = RowsPastTheFile(file, layout);
  bmp::Outcome total;
  total.opaque = empty.first == empty.last;
  for (int top = 0; top < layout.height;) {
    if (top == empty.first && empty.last > empty.first) {
      reduction.AddTransparentRows(empty.last - empty.first);
      if (eachRow)
        for (int row = top; row < empty.last; ++row) eachRow(row, nullptr);
      top = empty.last;
      continue;
    }
    // A band ends where the rows without pixels begin.
    const int rows = std::min(bandRows, (top < empty.first ? empty.first : layout.height) - top);
    const bmp::Outcome outcome = bmp::DecodeRows(file, layout, top, rows, {band, width}, options);
    if (outcome.error != bmp::Error::kNone) return outcome;
    total.opaque &= outcome.opaque;
    if (transform) transform(top, band, rows);
    for (int i = 0; i < rows; ++i) {
      const std::uint32_t* row = band + static_cast<std::size_t>(i) * width;
      reduction.AddRow(row);
      if (eachRow) eachRow(top + i, row);
    }
    top += rows;
  }
  return total;
}

}  // namespace forms
