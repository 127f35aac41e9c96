#include "platform/pictures/internal/bitmap_reduction.h"

#include <algorithm>
#include <cstddef>

namespace forms {
namespace {

// How many rows, in the order the file stores them, hold any stored
// pixels: the rest lie past the end of the file and decode transparent.
int RowsWithPixels(const bmp::ByteSource& file, const bmp::Layout& layout) {
  // A compressed stream tells where its rows lie only as it is read.
  if (!bmp::RowsAreIndependent(layout.encoding)) return layout.height;
  const std::size_t stored = file.size() > layout.pixel_offset ? file.size() - layout.pixel_offset : 0;
  const std::size_t rowBytes = std::max<std::size_t>(layout.row_bytes, 1);
  return static_cast<int>(std::min(static_cast<std::size_t>(layout.height), (stored + rowBytes - 1) / rowBytes));
}

}  // namespace

bmp::Outcome ReduceInBands(const bmp::ByteSource& file, const bmp::Layout& layout, const bmp::DecodeOptions& options,
                           std::uint32_t* band, int bandRows, AreaReduction& reduction,
                           const std::function<void(int row, const std::uint32_t* pixels)>& eachRow,
                           const BandTransform& transform) {
  const std::size_t width = static_cast<std::size_t>(layout.width);
  const int height = layout.height;
  // Bands go in the file's own order, bottom first unless the picture is
  // top-down: the file is read forward, a compressed stream once, and each
  // band's rows go to the reduction in that order too.
  const bool bottomFirst = !layout.top_down;
  if (bottomFirst) reduction.RowsComeBottomFirst();
  auto pictureRow = [&](int stored) { return bottomFirst ? height - 1 - stored : stored; };
  const int withPixels = RowsWithPixels(file, layout);
  bmp::StreamPlace place;
  bmp::DecodeOptions decode = options;
  decode.place = &place;
  bmp::Outcome total;
  total.opaque = withPixels == height;
  for (int stored = 0; stored < withPixels;) {
    const int rows = std::min(bandRows, withPixels - stored);
    const int top = bottomFirst ? height - stored - rows : stored;
    const bmp::Outcome outcome = bmp::DecodeRows(file, layout, top, rows, {band, width}, decode);
    if (outcome.error != bmp::Error::kNone) return outcome;
    total.opaque &= outcome.opaque;
    if (transform) transform(top, band, rows);
    for (int i = 0; i < rows; ++i) {
      const int inBand = bottomFirst ? rows - 1 - i : i;
      const std::uint32_t* row = band + static_cast<std::size_t>(inBand) * width;
      reduction.AddRow(row);
      if (eachRow) eachRow(top + inBand, row);
    }
    stored += rows;
  }
  reduction.AddTransparentRows(height - withPixels);
  if (eachRow)
    for (int stored = withPixels; stored < height; ++stored) eachRow(pictureRow(stored), nullptr);
  return total;
}

}  // namespace forms
