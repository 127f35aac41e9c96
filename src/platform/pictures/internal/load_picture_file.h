// LoadPicture of a file that is open already, for readers that look at a
// file before they decide how to read it: the file is opened and read once.
#pragma once

#include <optional>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/picture_file.h"
#include "platform/pictures/internal/read_plan.h"
#include "platform/pictures/picture.h"

namespace forms {

// What LoadPicture gives for the file's content. With straight alpha a
// picture that is less than opaque comes as Format_ARGB32 holding the
// colours the file stores, for tools that write them out; the viewer paints
// premultiplied pixels. Without a bound the picture is kept whole; with one,
// a bitmap larger than it keeps only its overview and corner (premultiplied).
Picture LoadPicture(const PictureFile& file, bmp::AlphaForm alpha = bmp::AlphaForm::kPremultiplied,
                    const std::optional<ScreenBound>& bound = std::nullopt);

}  // namespace forms
