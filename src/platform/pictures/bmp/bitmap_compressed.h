// Decoders of the compressed encodings. Each writes every pixel of the rows
// it is given and returns true when all of them came out opaque.
#pragma once

#include "bitmap_bands.h"
#include "bitmap_decoder.h"

namespace bmp::detail {

// Paints in bands side by side when the rows are many enough.
bool DecodeRle(const ByteSource& source, const Layout& layout, const StoredRows& rows, const DecodeOptions& options);
bool DecodeHuffman1d(const ByteSource& source, const Layout& layout, const StoredRows& rows,
                     const DecodeOptions& options);

}  // namespace bmp::detail
