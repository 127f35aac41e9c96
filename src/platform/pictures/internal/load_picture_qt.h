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
#include "platform/pictures/native/picture_data.h"

namespace forms {

// Decodes `bytes` as `format` ("jpeg", "gif", "ico", "png") within
// `limit_bytes` of decoded pixels, in the layout LoadPicture gives for
// `alpha`. Raises 7 over the limit and 481 when the reader fails.
QImage ReadWithQt(std::span<const std::uint8_t> bytes, const char* format, std::size_t limit_bytes,
                  bmp::AlphaForm alpha = bmp::AlphaForm::kPremultiplied);

// Reads the JPEG stream `bytes` of a picture larger than `screen` allows to
// keep whole into `data`'s overview, with the reader's own scaled decoding,
// and its corner: each min(picture, screen) each way, so that memory goes
// to no more than the screen shows. False, reading nothing, when the
// picture is to be kept whole: it is no larger than `wholeUpTo` bytes
// decoded, or than the screen each way. Raises 481 when the reader fails.
bool ReadJpegScreenSized(std::span<const std::uint8_t> bytes, QSize screen, std::size_t wholeUpTo, PictureData* data);

// The format name Qt's readers know the content by, or nullptr when it is
// none of the non-bitmap formats LoadPicture accepts.
const char* QtFormatOf(std::span<const std::uint8_t> bytes);

// Brings `image` to sRGB from the colour space it was stored in.
void ConvertToDisplayColours(QImage& image);

}  // namespace forms
