// What LoadPicture keeps of a bitmap too large to keep whole. No view shows
// more of a picture than the screen holds: the stretched view the whole
// picture at most at the screen's size, the view at the picture's own size
// its top left corner, clipped by the window. So such a picture keeps an
// overview and a corner, each at most the largest screen, made in one pass
// over the file, and its memory is bounded by the screen, not the file.
#pragma once

#include <QSize>
#include <cstddef>
#include <optional>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/native/picture_data.h"

namespace forms {

struct ScreenBound {
  QSize screen;           // the largest screen's width and height, in device pixels
  std::size_t wholeUpTo;  // decoded bytes up to which a picture is kept whole
};

// For the screens there are now; asked on the user-interface thread.
// Nothing without a screen (a tool), when every picture is kept whole. A
// picture is kept whole up to a few screens' worth
// (PIXMORA_WHOLE_PICTURE_MB sets it otherwise, in MiB).
std::optional<ScreenBound> ScreenBoundNow();

// Whether `layout`'s picture is kept whole: it is no larger than the
// screen each way, or its decoded size is within the bound.
bool KeptWhole(const bmp::Layout& layout, const ScreenBound& bound);

// What reading a picture that is not kept whole takes: the overview and
// the corner, each min(picture, screen) each way, and while it is read a
// band of its rows, at least one whole row.
std::size_t ScreenSizedBytes(const bmp::Layout& layout, const ScreenBound& bound);

// Reads `layout`'s picture from `file` into `data`'s overview and corner,
// rows decoded a band at a time and never held beyond it. Raises 7 when
// the memory cannot be had and 481 when the decoder fails.
void ReadScreenSized(const bmp::ByteSource& file, const bmp::Layout& layout, const ScreenBound& bound,
                     const bmp::DecodeOptions& options, PictureData* data);

}  // namespace forms
