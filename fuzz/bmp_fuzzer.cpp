// Feeds arbitrary bytes through Inspect and Decode, and reads every output
// pixel so that memory the decoder left unwritten would show up under the
// sanitizers; decoded in bands on several threads, the picture must come
// out the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"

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
  auto decode = [&](unsigned threads, bool zeroed, std::vector<std::uint32_t>* pixels) {
    pixels->assign(L.output_bytes / 4, zeroed ? 0 : kMarker);
    bmp::DecodeOptions options;
    if (zeroed) {
      // Rows copied out a piece at a time, as from a large file.
      options.read_source = [file](std::size_t offset, std::span<std::uint8_t> into) -> std::size_t {
        if (offset > file.size()) std::abort();
        const std::size_t n = std::min(into.size(), file.size() - offset);
        std::memcpy(into.data(), file.data() + offset, n);
        return n;
      };
    }
    options.threads = threads;
    options.bytes_per_band = 1;  // as many bands as threads, however small the picture
    options.target_is_zeroed = zeroed;
    options.release_source = [size](std::size_t offset, std::size_t n) {
      if (offset + n > size) std::abort();
    };
    const bmp::Outcome out = bmp::Decode(file, L, {pixels->data(), static_cast<std::size_t>(L.width)}, options);
    if (out.error != bmp::Error::kNone) std::abort();
    return out.opaque;
  };

  std::vector<std::uint32_t> pixels;
  const bool reported_opaque = decode(1, false, &pixels);
  bool opaque = true;
  for (std::uint32_t p : pixels) {
    // Premultiplied: no colour channel may exceed alpha.
    const std::uint32_t a = p >> 24;
    if (((p >> 16) & 255) > a || ((p >> 8) & 255) > a || (p & 255) > a) std::abort();
    opaque &= a == 255;
  }
  if (reported_opaque && !opaque) std::abort();

  // Bands side by side, on a marked target reading the file in place and on
  // a zeroed one copying it out, paint exactly what one thread paints.
  if (size % 2 == 1) {
    std::vector<std::uint32_t> banded;
    for (bool zeroed : {false, true}) {
      const bool banded_opaque = decode(3, zeroed, &banded);
      if (banded != pixels || banded_opaque != reported_opaque) std::abort();
    }
  }
  return 0;
}
