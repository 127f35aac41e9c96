// Splitting a large picture into bands of rows decoded side by side, each
// band writing only its own rows of the caller's buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

#include "bitmap_decoder.h"

namespace bmp::detail {

// How much of the file a band reads before it lets the caller drop it: all
// bands together then hold little of a mapped file beside the picture.
constexpr std::size_t kReleaseChunk = 256u << 10;

inline unsigned BandsFor(const Layout& L, const DecodeOptions& options) {
  const std::size_t by_size =
      std::max<std::size_t>(1, L.output_bytes / std::max<std::size_t>(1, options.bytes_per_band));
  const std::size_t bands =
      std::min<std::size_t>({std::max(1u, options.threads), by_size, static_cast<std::size_t>(std::max(1, L.height))});
  return static_cast<unsigned>(bands);
}

// The first stored row of band `i` of `bands`; band i ends where i + 1 starts.
inline int BandStart(int height, unsigned i, unsigned bands) {
  return static_cast<int>(static_cast<long long>(height) * i / bands);
}

// Runs band(i) for every i < bands, the calling thread taking band 0 and
// any band no thread could be started for.
template <class Band>
void RunBands(unsigned bands, Band&& band) {
  std::vector<std::thread> workers;
  std::vector<unsigned> here{0};
  workers.reserve(bands);
  here.reserve(bands);
  for (unsigned i = 1; i < bands; ++i) {
    try {
      workers.emplace_back([&band, i] { band(i); });
    } catch (const std::system_error&) {
      here.push_back(i);
    }
  }
  for (unsigned i : here) band(i);
  for (auto& w : workers) w.join();
}

}  // namespace bmp::detail
