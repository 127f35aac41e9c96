// The pictures Qt's own readers decode for LoadPicture: JPEG, GIF (first
// frame), icons and cursors whose image is a PNG stream, and JPEG or PNG
// streams embedded in a bitmap.
#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/read_plan.h"
#include "platform/pictures/native/picture_data.h"

namespace forms {

// Decodes `bytes` as `format` ("jpeg", "gif", "ico", "png") within
// `limit_bytes` of decoded pixels, in the layout LoadPicture gives for
// `alpha`. Raises 7 over the limit and 481 when the reader fails.
QImage ReadWithQt(std::span<const std::uint8_t> bytes, const char* format, std::size_t limit_bytes,
                  bmp::AlphaForm alpha = bmp::AlphaForm::kPremultiplied);

// Reads the JPEG stream `bytes` of a picture larger than `bound` allows to
// keep whole into `data`'s overview and its corner, as the read plan says:
// each min(picture, screens) each way, so that memory goes to no more than
// the screens show. False, reading nothing, when the picture is to be kept
// whole. Raises 481 when the reader fails, 7 when memory runs out.
bool ReadJpegScreenSized(std::span<const std::uint8_t> bytes, const ScreenBound& bound, std::size_t limit,
                         PictureData* data);

// The format name Qt's readers know the content by, or nullptr when it is
// none of the non-bitmap formats LoadPicture accepts.
const char* QtFormatOf(std::span<const std::uint8_t> bytes);

// Brings `image` to sRGB from the colour space it was stored in.
void ConvertToDisplayColours(QImage& image);

}  // namespace forms
