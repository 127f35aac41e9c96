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
// kept; a picture that fits is decoded straight into its thumbnail).
// Gives nothing when the file is not one this path reads (no bitmap, a
// damaged or compressed one, or one with a colour profile): `LoadPicture`
// then reads it, and says what is wrong with it. `fullBytes` tells what
// that would take in full as the headers say: 0 for a bitmap `LoadPicture`
// refuses before it takes any memory, nothing when the file is no bitmap.
std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes);

}  // namespace forms
