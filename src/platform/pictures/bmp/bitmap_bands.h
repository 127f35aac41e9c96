// The rows a decode writes, and splitting them into bands decoded side by
// side, each band writing only its own rows of the caller's buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "bitmap_decoder.h"
#include "parallel_parts.h"

namespace bmp::detail {

// The first row of band `i` of `bands` over `rows` rows; band i ends where
// i + 1 starts.
inline int BandStart(int rows, unsigned i, unsigned bands) {
  return static_cast<int>(static_cast<long long>(rows) * i / bands);
}

// Rows [first, last) in the order the file stores them (bottom-up unless
// the picture is top-down), and where each goes: the target holds picture
// row `target_row` first.
struct StoredRows {
  int first = 0, last = 0;
  Target target;
  int target_row = 0;

  int count() const { return last - first; }

  std::uint32_t* Row(const Layout& layout, int stored) const {
    const int picture = layout.top_down ? stored : layout.height - 1 - stored;
    return target.pixels + static_cast<std::size_t>(picture - target_row) * target.stride;
  }

  StoredRows Band(unsigned i, unsigned bands) const {
    StoredRows band = *this;
    band.first = first + BandStart(count(), i, bands);
    band.last = first + BandStart(count(), i + 1, bands);
    return band;
  }
};

inline unsigned BandsFor(const Layout& layout, const StoredRows& rows, const DecodeOptions& options) {
  const std::size_t output = static_cast<std::size_t>(layout.width) * 4 * static_cast<std::size_t>(rows.count());
  const std::size_t by_size = std::max<std::size_t>(1, output / std::max<std::size_t>(1, options.bytes_per_band));
  const std::size_t bands = std::min<std::size_t>(
      {std::max(1u, options.threads), by_size, static_cast<std::size_t>(std::max(1, rows.count()))});
  return static_cast<unsigned>(bands);
}

}  // namespace bmp::detail
