// A bitmap decoded a band of rows at a time, in the file's order, and
// reduced by area averaging as the rows come: the whole picture never
// exists in memory.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/area_reduction.h"

namespace forms {

// Changes a band's decoded rows in place: `count` rows of the picture's
// width, one after another, the first of them picture row `firstRow`.
using BandTransform = std::function<void(int firstRow, std::uint32_t* rows, int count)>;

// Decodes `layout`'s picture from `file` into `band` (`bandRows` rows of
// `layout.width` pixels) a band at a time, and hands every row to
// `reduction` and, with its row number, to `eachRow` (when given), after
// `transform` (when given) has changed the band's rows. Rows of an
// uncompressed file that it holds no pixels for at all are not decoded:
// they go to the reduction as transparent rows, and to `eachRow` as
// nullptr, so that a file declaring far more rows than it holds costs no
// more than the rows it holds.
//
// With `threads` above one, `band` holds that many bands one after another,
// and the rows of an uncompressed picture are read on as many threads, each
// its own stretch of the file into its own reduced rows: `eachRow` and
// `transform` are then called from all of them at once, each row once, and
// must touch nothing but the rows they are given; `reduction` is then the
// pattern each thread's part of it is copied from, and is left as it was.
// A compressed stream is read on the calling thread alone, into the first
// band.
bmp::Outcome ReduceInBands(const bmp::ByteSource& file, const bmp::Layout& layout, const bmp::DecodeOptions& options,
                           std::uint32_t* band, int bandRows, AreaReduction& reduction,
                           const std::function<void(int row, const std::uint32_t* pixels)>& eachRow = {},
                           const BandTransform& transform = {}, int threads = 1);

}  // namespace forms
