#include "platform/pictures/internal/bitmap_reduction.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/pictures/bmp/parallel_parts.h"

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

// Stored rows [from, to) of the picture, decoded a band at a time into
// `band` and handed to `reduction`; of them, rows [ownFrom, ownTo) go to
// `eachRow` as well (rows two parts both reduce go there once). Rows from
// `withPixels` on are not stored and come as transparent rows.
struct StoredPart {
  int from = 0, to = 0;
  int ownFrom = 0, ownTo = 0;
};

bmp::Outcome ReducePart(const bmp::ByteSource& file, const bmp::Layout& layout, const bmp::DecodeOptions& options,
                        std::uint32_t* band, int bandRows, int withPixels, StoredPart part, AreaReduction& reduction,
                        const std::function<void(int row, const std::uint32_t* pixels)>& eachRow,
                        const BandTransform& transform) {
  const std::size_t width = static_cast<std::size_t>(layout.width);
  const int height = layout.height;
  const bool bottomFirst = !layout.top_down;
  auto pictureRow = [&](int stored) { return bottomFirst ? height - 1 - stored : stored; };
  bmp::StreamPlace place;
  bmp::DecodeOptions decode = options;
  decode.place = &place;
  bmp::Outcome total;
  const int decodedTo = std::min(part.to, withPixels);
  for (int stored = part.from; stored < decodedTo;) {
    const int rows = std::min(bandRows, decodedTo - stored);
    const int top = bottomFirst ? height - stored - rows : stored;
    const bmp::Outcome outcome = bmp::DecodeRows(file, layout, top, rows, {band, width}, decode);
    if (outcome.error != bmp::Error::kNone) return outcome;
    total.opaque &= outcome.opaque;
    if (transform) transform(top, band, rows);
    for (int i = 0; i < rows; ++i) {
      const int inBand = bottomFirst ? rows - 1 - i : i;
      const std::uint32_t* row = band + static_cast<std::size_t>(inBand) * width;
      reduction.AddRow(row);
      const int at = stored + i;
      if (eachRow && at >= part.ownFrom && at < part.ownTo) eachRow(top + inBand, row);
    }
    stored += rows;
  }
  reduction.AddTransparentRows(part.to - std::max(part.from, decodedTo));
  if (eachRow)
    for (int stored = std::max(part.ownFrom, withPixels); stored < part.ownTo; ++stored)
      eachRow(pictureRow(stored), nullptr);
  return total;
}

// The first of reduced rows [0, outHeight) that part `p` of `parts` writes.
int PartStart(int outHeight, int p, int parts) {
  return static_cast<int>(static_cast<long long>(outHeight) * p / parts);
}

}  // namespace

bmp::Outcome ReduceInBands(const bmp::ByteSource& file, const bmp::Layout& layout, const bmp::DecodeOptions& options,
                           std::uint32_t* band, int bandRows, AreaReduction& reduction,
                           const std::function<void(int row, const std::uint32_t* pixels)>& eachRow,
                           const BandTransform& transform, int threads) {
  const int height = layout.height;
  // Bands go in the file's own order, bottom first unless the picture is
  // top-down: the file is read forward, a compressed stream once, and each
  // band's rows go to the reduction in that order too.
  if (!layout.top_down) reduction.RowsComeBottomFirst();
  const int withPixels = RowsWithPixels(file, layout);
  // Rows of a compressed stream are found only by reading all before them.
  const int parts = bmp::RowsAreIndependent(layout.encoding) ? std::clamp(threads, 1, reduction.outHeight()) : 1;
  bmp::Outcome total;
  if (parts == 1) {
    total = ReducePart(file, layout, options, band, bandRows, withPixels, {0, height, 0, height}, reduction, eachRow,
                       transform);
  } else {
    // Each thread reduces its own reduced rows from its own stored rows,
    // reading its stretch of the file forward with its own band: they
    // share no sums, and are waited for once.
    std::vector<AreaReduction> reductions;
    std::vector<StoredPart> stretches;
    reductions.reserve(static_cast<std::size_t>(parts));
    for (int p = 0; p < parts; ++p) {
      const int from = PartStart(reduction.outHeight(), p, parts);
      const int to = PartStart(reduction.outHeight(), p + 1, parts);
      reductions.push_back(reduction.Part(from, to));
      const int last = p + 1 == parts ? height : reduction.LastRowOf(to - 1) + 1;
      stretches.push_back({reduction.FirstRowOf(from), last, p == 0 ? 0 : stretches.back().ownTo, last});
    }
    std::vector<bmp::Outcome> outcomes(static_cast<std::size_t>(parts));
    bmp::DecodeOptions one = options;
    one.threads = 1;
    const std::size_t bandPixels = static_cast<std::size_t>(bandRows) * static_cast<std::size_t>(layout.width);
    bmp::RunParts(static_cast<unsigned>(parts), [&](unsigned p) {
      const std::size_t at = p;
      outcomes[at] = ReducePart(file, layout, one, band + at * bandPixels, bandRows, withPixels, stretches[at],
                                reductions[at], eachRow, transform);
    });
    for (const bmp::Outcome& outcome : outcomes) {
      if (outcome.error != bmp::Error::kNone) return outcome;
      total.opaque &= outcome.opaque;
    }
  }
  total.opaque &= withPixels == height;
  return total;
}

}  // namespace forms
