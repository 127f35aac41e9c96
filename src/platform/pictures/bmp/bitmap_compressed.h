// Decoders of the compressed encodings. Each writes every pixel of the
// target and returns true when all of them came out opaque.
#pragma once

#include <cstdint>
#include <span>

#include "bitmap_decoder.h"

namespace bmp::detail {

// Paints in `bands` bands of rows side by side (1: on the calling thread).
bool DecodeRle(std::span<const std::uint8_t> file, const Layout& layout, const Target& target,
               const DecodeOptions& options, unsigned bands);
bool DecodeHuffman1d(std::span<const std::uint8_t> file, const Layout& layout, const Target& target,
                     bool target_is_zeroed);

}  // namespace bmp::detail
