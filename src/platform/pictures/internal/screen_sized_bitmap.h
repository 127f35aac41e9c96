// What LoadPicture keeps of a bitmap too large to keep whole. No view shows
// more of a picture than the screens hold: the stretched view the whole
// picture at most at their size, the view at the picture's own size its
// top left corner, clipped by the window. So such a picture keeps an
// overview and a corner, each at most the screens' bound, made in one pass
// over the file, and its memory is bounded by the screens, not the file.
#pragma once

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/read_plan.h"
#include "platform/pictures/native/picture_data.h"

namespace forms {

// Reads `layout`'s picture from `file` into `data`'s overview and corner,
// each `plan.kept`, rows decoded `plan.bandRows` at a time and never held
// beyond it, the embedded profile applied to them first when the plan
// reads it. Raises 7 when the memory cannot be had and 481 when the
// decoder fails.
void ReadScreenSized(const bmp::ByteSource& file, const bmp::Layout& layout, const ReadPlan& plan,
                     const bmp::DecodeOptions& options, PictureData* data);

}  // namespace forms
