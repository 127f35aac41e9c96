// A file of the pictures layer that reaches for the decoder's own pixel
// arithmetic, past the decoder and byte source it is offered: must not build.
#include "platform/pictures/bmp/bitmap_pixels.h"

#include <cstdint>

std::uint32_t ProbeGrey(std::uint32_t level);
std::uint32_t ProbeGrey(std::uint32_t level) { return bmp::detail::Opaque(level, level, level); }
