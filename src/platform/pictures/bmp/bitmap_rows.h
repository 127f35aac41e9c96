// Converting one stored row of uncompressed pixels to output pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "bitmap_decoder.h"

namespace bmp::detail {

// Tables built once per picture, shared read-only by the worker threads.
struct RowTables {
  bool straight = false;                  // straight alpha rather than premultiplied
  std::vector<std::uint32_t> by_value16;  // every 16-bit pixel value, converted
};

void PrepareRowTables(const Layout& layout, AlphaForm alpha, RowTables* tables);

// Converts the first `count` pixels of the row at `src`; true when all of
// them came out opaque.
bool ConvertRow(const Layout& layout, const RowTables& tables, const std::uint8_t* src, int count, std::uint32_t* dst);

// Makes the first `count` pixels at `dst` transparent where their bit of
// `mask` (most significant first) is set, keeping their colour when
// `straight`; true when any bit was set.
bool ApplyMask(const std::uint8_t* mask, int count, bool straight, std::uint32_t* dst);

}  // namespace bmp::detail
