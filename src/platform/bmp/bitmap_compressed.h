// Decoders of the compressed encodings. Each writes every pixel of the
// target and returns true when all of them came out opaque.
#pragma once

#include <cstdint>
#include <span>

#include "bitmap_decoder.h"

namespace bmp::detail {

bool DecodeRle(std::span<const std::uint8_t> file, const Layout& layout, const Target& target,
               bool target_is_zeroed);
bool DecodeHuffman1d(std::span<const std::uint8_t> file, const Layout& layout, const Target& target,
               bool target_is_zeroed);

}  // namespace bmp::detail
