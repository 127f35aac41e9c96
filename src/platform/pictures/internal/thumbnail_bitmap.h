// A bitmap read straight into a reduced copy: rows are decoded a band at a
// time and area-averaged into the smaller picture as they come, so the
// full-size picture never exists in memory.
#pragma once

#include <QImage>
#include <cstddef>
#include <optional>

#include "platform/pictures/bmp/bitmap_source.h"

namespace forms {

// How many pixels a side of `side` keeps in a thumbnail for slots of at
// most `slot`. Slots draw their pictures smoothly; the largest one takes in
// every pixel of a side up to twice as long as its own, as it would those
// of a copy averaged down, and smaller ones sample either alike. Only a
// longer side is averaged down, to the slot's: for the others the copy
// cost more than the file's decode, and saved nothing a user could see.
int ThumbnailSide(int side, int slot);

// The picture of the bitmap in `file` as a thumbnail for slots of at most
// `maxWidth` x `maxHeight`: each side as ThumbnailSide says, reduced by
// area averaging (a picture that keeps both sides is decoded straight into
// its thumbnail).
// Gives nothing when the file is not one this path reads (no bitmap, a
// damaged or compressed one, or one with a colour profile): `LoadPicture`
// then reads it, and says what is wrong with it. `fullBytes` tells what
// that would take in full as the headers say: 0 for a bitmap `LoadPicture`
// refuses before it takes any memory, nothing when the file is no bitmap.
std::optional<QImage> ReadBitmapReduced(const bmp::ByteSource& file, int maxWidth, int maxHeight,
                                        std::optional<std::size_t>* fullBytes);

}  // namespace forms
