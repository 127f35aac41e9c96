// Feeds arbitrary bytes through Inspect and Decode, single- and
// multi-threaded, and reads every output pixel so that memory the decoder
// left unwritten would show up under the sanitizers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bmp/bitmap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small enough to keep each run fast, large enough for every code path.
  constexpr std::size_t kLimit = 2u << 20;
  const std::span<const std::uint8_t> file(data, size);
  const bmp::Inspection in = bmp::Inspect(file, kLimit);
  if (in.error != bmp::Error::kNone) return 0;
  const bmp::Layout& L = in.layout;
  if (L.encoding == bmp::Encoding::kEmbeddedJpeg || L.encoding == bmp::Encoding::kEmbeddedPng) {
    if (L.embedded_offset + L.embedded_size > size) std::abort();
    return 0;
  }
  if (L.icc_size > 0 && L.icc_offset + L.icc_size > size) std::abort();

  constexpr std::uint32_t kMarker = 0xDEADBEEF;
  std::vector<std::uint32_t> pixels(L.output_bytes / 4, kMarker);
  bmp::DecodeOptions options;
  options.threads = (size % 8 == 1) ? 3 : 1;
  options.release_source = [size](std::size_t offset, std::size_t n) {
    if (offset + n > size) std::abort();
  };
  const bmp::Outcome out = bmp::Decode(file, L, {pixels.data(), static_cast<std::size_t>(L.width)}, options);
  if (out.error != bmp::Error::kNone) std::abort();
  bool opaque = true;
  for (std::uint32_t p : pixels) {
    // Premultiplied: no colour channel may exceed alpha.
    const std::uint32_t a = p >> 24;
    if (((p >> 16) & 255) > a || ((p >> 8) & 255) > a || (p & 255) > a) std::abort();
    opaque &= a == 255;
  }
  if (out.opaque && !opaque) std::abort();
  return 0;
}
