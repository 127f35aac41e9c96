// The colour profile a bitmap embeds, as a transform to the display's
// colours (sRGB), applied to decoded rows before anything averages them:
// an average of converted pixels, not a conversion of averaged ones.
#pragma once

#include <QColorTransform>
#include <cstdint>
#include <optional>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/bitmap_reduction.h"

namespace forms {

// The transform from the profile `layout` locates in `file`; nothing when
// there is none, when it is not a profile Qt reads, or when it is sRGB
// already.
std::optional<QColorTransform> EmbeddedProfile(const bmp::ByteSource& file, const bmp::Layout& layout);

// A band reader's hook that brings each band of `width` pixels a row to
// the display's colours through `profile`: none without one.
BandTransform BandsThroughProfile(const std::optional<QColorTransform>& profile, int width);

}  // namespace forms
