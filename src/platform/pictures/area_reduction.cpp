#include "platform/pictures/internal/area_reduction.h"

#include <algorithm>

namespace forms {
namespace {

void AddShare(std::uint64_t* sums, std::uint32_t pixel, std::uint64_t share) {
  sums[0] += share * (pixel & 0xff);
  sums[1] += share * ((pixel >> 8) & 0xff);
  sums[2] += share * ((pixel >> 16) & 0xff);
  sums[3] += share * (pixel >> 24);
}

// The channel sums of pixels [from, to), each pixel a share of `whole`, two
// channels to a 32-bit word in 16-bit lanes (blue and red, green and
// alpha), emptied into the totals before a lane can overflow.
void SumPixels(const std::uint32_t* pixels, int from, int to, std::uint64_t whole, std::uint64_t* out) {
  constexpr int kLaneRoom = 257;  // 257 x 255 = 65535
  std::uint64_t b = 0, g = 0, r = 0, a = 0;
  while (from < to) {
    const int end = std::min(to, from + kLaneRoom);
    std::uint32_t blueRed = 0, greenAlpha = 0;
    for (int x = from; x < end; ++x) {
      blueRed += pixels[x] & 0x00ff00ffu;
      greenAlpha += (pixels[x] >> 8) & 0x00ff00ffu;
    }
    b += blueRed & 0xffff;
    r += blueRed >> 16;
    g += greenAlpha & 0xffff;
    a += greenAlpha >> 16;
    from = end;
  }
  out[0] = b * whole;
  out[1] = g * whole;
  out[2] = r * whole;
  out[3] = a * whole;
}

}  // namespace

std::vector<AreaReduction::Span> AreaReduction::Spans(int from, int to) {
  std::vector<Span> spans(to);
  for (int j = 0; j < to; ++j) {
    // Output pixel j covers source positions [j * from / to, (j + 1) * from / to).
    // Shares are counted in those units, 1/to of a source pixel, so they are
    // exact: shares rounded to a coarser unit put the average of an output
    // pixel that covers little more than one source pixel more than a level
    // off.
    const std::uint64_t start = std::uint64_t{static_cast<std::uint32_t>(j)} * from;
    const std::uint64_t end = start + from;
    Span& s = spans[j];
    s.fullFrom = static_cast<int>((start + to - 1) / to);
    s.fullTo = static_cast<int>(end / to);
    if (start % to != 0) {
      s.before = static_cast<int>(start / to);
      s.beforeShare = static_cast<std::uint32_t>(to - start % to);
    }
    if (end % to != 0) {
      s.after = s.fullTo;
      s.afterShare = static_cast<std::uint32_t>(end % to);
    }
    s.total = std::uint64_t{static_cast<std::uint32_t>(to)} * (s.fullTo - s.fullFrom) + s.beforeShare + s.afterShare;
  }
  return spans;
}

AreaReduction::AreaReduction(int width, int height, int outWidth, int outHeight, std::uint32_t* out,
                             std::size_t outStride)
    : height_(height),
      outWidth_(outWidth),
      outHeight_(outHeight),
      out_(out),
      outStride_(outStride),
      across_(Spans(width, outWidth)),
      down_(Spans(height, outHeight)),
      perColumn_(outWidth),
      gathered_(static_cast<std::size_t>(outWidth) * 4),
      currentSums_(gathered_.size(), 0),
      followingSums_(gathered_.size(), 0) {
  for (int x = 0; x < outWidth; ++x) perColumn_[x] = 1.0 / static_cast<double>(across_[x].total);
}

void AreaReduction::AddRow(const std::uint32_t* row) {
  if (next_ >= height_ || done()) return;
  const int y = next_++;
  std::uint64_t* sums = gathered_.data();
  for (const Span& s : across_) {
    SumPixels(row, s.fullFrom, s.fullTo, static_cast<std::uint64_t>(outWidth_), sums);
    if (s.before >= 0) AddShare(sums, row[s.before], s.beforeShare);
    if (s.after >= 0) AddShare(sums, row[s.after], s.afterShare);
    sums += 4;
  }
  // Row y starts in the span of the reduced row being gathered, all rows
  // above being done; when it straddles that span's end, the next reduced
  // row takes the rest of it.
  const Span& span = down_[current_];
  const bool straddles = span.after == y;
  const std::uint64_t share = straddles ? span.afterShare : static_cast<std::uint64_t>(outHeight_);
  for (std::size_t k = 0; k < gathered_.size(); ++k) currentSums_[k] += share * gathered_[k];
  if (straddles) {
    const std::uint64_t rest = down_[current_ + 1].beforeShare;
    for (std::size_t k = 0; k < gathered_.size(); ++k) followingSums_[k] += rest * gathered_[k];
  }
  // The last row a reduced row covers is the one split with the next, or
  // its last whole row.
  while (!done() && (down_[current_].after >= 0 ? down_[current_].after : down_[current_].fullTo - 1) <= y) FinishRow();
}

void AreaReduction::FinishRow() {
  std::uint32_t* line = out_ + static_cast<std::size_t>(current_) * outStride_;
  const double perRow = 1.0 / static_cast<double>(down_[current_].total);
  for (int x = 0; x < outWidth_; ++x) {
    const double scale = perColumn_[x] * perRow;
    const std::uint64_t* s = &currentSums_[4 * static_cast<std::size_t>(x)];
    auto average = [&](int c) {
      // Sums stay below 2^53, exact in a double. Non-negative, so adding a
      // half rounds to nearest; lround would be a library call for every
      // channel.
      // NOLINTNEXTLINE(bugprone-incorrect-roundings)
      return std::min(static_cast<std::uint32_t>(static_cast<double>(s[c]) * scale + 0.5), 255u);
    };
    const std::uint32_t a = average(3);
    // Averages of premultiplied pixels are premultiplied already.
    line[x] = (a << 24) | (std::min(average(2), a) << 16) | (std::min(average(1), a) << 8) | std::min(average(0), a);
  }
  std::swap(currentSums_, followingSums_);
  std::fill(followingSums_.begin(), followingSums_.end(), 0);
  ++current_;
}

}  // namespace forms
