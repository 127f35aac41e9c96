// Icon and cursor files: a directory of images, each a bitmap without its
// file header or a PNG stream. The viewer shows the directory's first.
#include <algorithm>
#include <array>
#include <cstring>

#include "bitmap_bytes.h"
#include "bitmap_decoder.h"

namespace bmp {
namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Inspection Fail(Error error) {
  Inspection failed;
  failed.error = error;
  return failed;
}

// A side as the directory gives it: one byte, 0 meaning 256.
int DirectorySide(std::uint8_t side) { return side == 0 ? 256 : side; }

}  // namespace

Inspection InspectIcon(const ByteSource& source, std::size_t max_output_bytes) {
  std::array<std::uint8_t, kDirectorySize + kEntrySize> scratch;
  const std::span<const std::uint8_t> head = source.Read(0, scratch);
  // A reserved zero, then 1 for an icon or 2 for a cursor.
  if (head.size() < 4 || head[0] != 0 || head[1] != 0 || (head[2] != 1 && head[2] != 2) || head[3] != 0)
    return Fail(Error::kNotBitmap);
  if (head.size() < kDirectorySize + kEntrySize || detail::Le16(head.data() + 4) == 0) return Fail(Error::kDamaged);
  const std::uint8_t* entry = head.data() + kDirectorySize;
  const std::size_t image_size = detail::Le32(entry + 8);
  const std::size_t image_offset = detail::Le32(entry + 12);

  std::array<std::uint8_t, kPngSignature.size()> start;
  const std::span<const std::uint8_t> first = source.Read(image_offset, start);
  if (first.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), first.begin())) {
    // The stream carries its own size, which the caller's reader checks.
    Inspection result;
    Layout& layout = result.layout;
    layout.encoding = Encoding::kEmbeddedPng;
    layout.width = DirectorySide(entry[0]);
    layout.height = DirectorySide(entry[1]);
    layout.embedded_offset = image_offset;
    layout.embedded_size = std::min(image_size, source.size() - std::min(image_offset, source.size()));
    return result;
  }
  return InspectIconImage(source, image_offset, max_output_bytes);
}

}  // namespace bmp
