// Feeds arbitrary bytes through the preview's reduced reading, which decodes
// a band of rows at a time into an area reduction, at a reduced size taken
// from the input. What it gives must be the whole picture, decoded at once,
// reduced in one go, and that within a level of the exact average of the
// area each reduced pixel covers; what it declines and the size it reports
// must agree with what the headers say, and what it holds with the limit.
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/pictures/bmp/bitmap_decoder.h"
#include "platform/pictures/internal/area_reduction.h"
#include "platform/pictures/internal/read_plan.h"
#include "platform/pictures/internal/thumbnail_bitmap.h"

namespace {

// Small enough to keep each run fast, large enough for every code path:
// pictures up to 4096 pixels across reach a second band within it. The
// reading takes it from the environment, as the program does.
constexpr std::size_t kLimitMb = 1;
constexpr std::size_t kLimit = kLimitMb << 20;
// Pixels of the largest picture checked against the exact average.
constexpr std::size_t kExactCheckUpTo = 1u << 16;
constexpr unsigned kLargestSlot = 1024;

std::vector<std::uint32_t> PixelsOf(const QImage& image) {
  std::vector<std::uint32_t> out;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    out.insert(out.end(), row, row + image.width());
  }
  return out;
}

// How much of source pixel `p` reduced pixel `j` covers when `from` pixels
// become `to`, in units of 1 / to of a source pixel.
std::uint64_t Overlap(int from, int to, int j, int p) {
  const std::uint64_t start = std::max<std::uint64_t>(std::uint64_t{static_cast<std::uint32_t>(j)} * from,
                                                      std::uint64_t{static_cast<std::uint32_t>(p)} * to);
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{static_cast<std::uint32_t>(j) + 1} * from,
                                                    std::uint64_t{static_cast<std::uint32_t>(p) + 1} * to);
  return end > start ? end - start : 0;
}

// The exact average of the area each reduced pixel covers, per channel, as
// a fraction of the reduced pixel's area (from * from of the units above):
// each source pixel adds to the at most two reduced pixels it touches each way.
void CheckAgainstTheExactAverage(const std::vector<std::uint32_t>& full, int width, int height,
                                 const std::vector<std::uint32_t>& reduced, int outWidth, int outHeight) {
  std::vector<std::uint64_t> sums(reduced.size() * 4, 0);
  for (int y = 0; y < height; ++y) {
    const int firstRow = static_cast<int>(std::uint64_t{static_cast<std::uint32_t>(y)} * outHeight / height);
    for (int x = 0; x < width; ++x) {
      const int firstColumn = static_cast<int>(std::uint64_t{static_cast<std::uint32_t>(x)} * outWidth / width);
      const std::uint32_t p = full[static_cast<std::size_t>(y) * width + x];
      for (int j = firstRow; j < std::min(firstRow + 2, outHeight); ++j)
        for (int i = firstColumn; i < std::min(firstColumn + 2, outWidth); ++i) {
          const std::uint64_t w = Overlap(height, outHeight, j, y) * Overlap(width, outWidth, i, x);
          std::uint64_t* s = &sums[4 * (static_cast<std::size_t>(j) * outWidth + i)];
          for (int c = 0; c < 4; ++c) s[c] += w * ((p >> (8 * c)) & 255);
        }
    }
  }
  const double area = static_cast<double>(width) * height;
  for (std::size_t k = 0; k < reduced.size(); ++k)
    for (int c = 0; c < 4; ++c) {
      const double exact = static_cast<double>(sums[4 * k + c]) / area;
      const double got = static_cast<double>((reduced[k] >> (8 * c)) & 255);
      if (got > exact + 1 || got < exact - 1) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("PIXMORA_PICTURE_MEMORY_MB", std::to_string(kLimitMb).c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const bmp::MemorySource source(file);
  const bmp::Inspection in = forms::InspectForPlan(source, kLimit);
  const bmp::Layout& L = in.layout;
  // The slot's size from the last bytes, which lie past a bitmap's headers:
  // at times one side or both are kept as they are. A slot is a part of a
  // screen, never larger than kLargestSlot a side, however large the picture.
  const unsigned a = size > 0 ? data[size - 1] : 0, b = size > 1 ? data[size - 2] : 0;
  const auto slotSide = [&](unsigned seed, unsigned prime, int side) {
    return 1 + static_cast<int>((seed * prime + size) % std::min<unsigned>(side + 1u, kLargestSlot));
  };
  const int maxWidth = in.error == bmp::Error::kNone ? slotSide(a, 131, L.width) : 16;
  const int maxHeight = in.error == bmp::Error::kNone ? slotSide(b, 137, L.height) : 16;

  const forms::PlannedThumbnail planned = forms::PlanBitmapThumbnail(source, QSize(maxWidth, maxHeight));
  if (planned.error != in.error) std::abort();
  const std::optional<QImage> image = forms::ReadBitmapReduced(source, planned);
  if (in.error != bmp::Error::kNone) {
    if (image) std::abort();
    return 0;
  }
  // What the plan lets a read hold is within the limit.
  const forms::ReadPlan& plan = planned.plan;
  if (plan.kind != forms::ReadKind::kRefused && plan.heldBytes > kLimit) std::abort();
  const bool readHere = plan.kind == forms::ReadKind::kThumbnail;
  if (image.has_value() != readHere) std::abort();
  if (!image) return 0;
  const int outWidth = forms::ThumbnailSide(L.width, maxWidth), outHeight = forms::ThumbnailSide(L.height, maxHeight);
  if (image->width() != outWidth || image->height() != outHeight) std::abort();
  // Over the limit in full, a picture is read all the same, only its
  // thumbnail kept: the whole picture is then too large for the reference
  // below. A profile's colours are Qt's to convert.
  if (L.output_bytes > kLimit || L.icc_size > 0) return 0;
  // The whole picture at once, reduced in one go.
  std::vector<std::uint32_t> full(static_cast<std::size_t>(L.width) * L.height);
  const bmp::Outcome whole = bmp::DecodeRows(source, L, 0, L.height, {full.data(), static_cast<std::size_t>(L.width)});
  if (whole.error != bmp::Error::kNone) std::abort();
  // A picture that keeps both sides is the picture as decoded.
  const bool kept = outWidth == L.width && outHeight == L.height;
  std::vector<std::uint32_t> expected = full;
  if (!kept) {
    expected.assign(static_cast<std::size_t>(outWidth) * outHeight, 0);
    forms::AreaReduction reduction(L.width, L.height, outWidth, outHeight, expected.data(),
                                   static_cast<std::size_t>(outWidth));
    for (int y = 0; y < L.height; ++y) reduction.AddRow(full.data() + static_cast<std::size_t>(y) * L.width);
    if (!reduction.done()) std::abort();
  }

  const std::vector<std::uint32_t> got = PixelsOf(*image);
  if (got != expected) std::abort();
  if (image->format() != (whole.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied)) std::abort();
  for (std::uint32_t p : got) {
    // Premultiplied: no colour channel may exceed alpha.
    const std::uint32_t alpha = p >> 24;
    if (((p >> 16) & 255) > alpha || ((p >> 8) & 255) > alpha || (p & 255) > alpha) std::abort();
    if (whole.opaque && alpha != 255) std::abort();
  }
  // The arithmetic is the same at any size; larger pictures would only slow
  // the search for the band boundaries above.
  if (!kept && full.size() <= kExactCheckUpTo)
    CheckAgainstTheExactAverage(full, L.width, L.height, got, outWidth, outHeight);
  return 0;
}
