// A bitmap read straight into a reduced copy: rows are decoded a band at a
// time and area-averaged into the smaller picture as they come, so the
// full-size picture never exists in memory.
#pragma once

#include "platform/internal_only.h"

#include <QImage>
#include <cstddef>
#include <optional>

#include "platform/pictures/bmp/bitmap_source.h"

namespace forms {

// The picture of the bitmap in `file` reduced to at most `maxWidth` x
// `maxHeight` by area averaging, each side on its own (a side that fits is
// kept).
// Gives nothing when the file is not one this path reads (no bitmap, a
// damaged or compressed one, one with a colour profile, one under 8 MB in
// full, which is quicker to decode whole, or one that needs no reduction):
// `LoadPicture` then reads it, and says what is wrong with it. `fullBytes`
// tells what that would take in full as the headers say: 0 for a bitmap
// `LoadPicture` refuses before it takes any memory, nothing when the file
// is no bitmap.
std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes);

// The bounds the reading above keeps to: the most a picture may take
// decoded, and the least it must take in full to be read reduced.
struct ReducedReadBounds {
  std::size_t limitBytes = 0;       // PictureMemoryLimit()
  std::size_t directFromBytes = 0;  // 8 MB
};

// The same within other bounds, for the fuzzer: its small inputs reach the
// reduced reading only under a lower threshold, and run quickly only under
// a lower limit.
std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes, const ReducedReadBounds& bounds);

}  // namespace forms
