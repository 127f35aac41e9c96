#include "platform/pictures/internal/area_reduction.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace forms {
namespace {

// The vector path: across, sums in 16 bits of 128 times the average, each
// pixel weighted by its share of the span in 1/2^15 (kVectorWhole), and
// channels taken as 256 times their value, so that the high half of each
// product is in 1/128 of a level. Each product drops up to that much, half
// of it on average, which the rounding puts back; spans of up to 15 whole
// pixels keep this within a fifth of a level. Down, 32-bit sums of those by
// the rows' shares, which for a reduced row add up to its span's total:
// 128 times a level is below 2^15, so totals up to 2^16 keep the sums below
// 2^31, and a row's share must fit in 16 bits. Wider spans and longer
// totals take the exact path.
constexpr std::uint64_t kMaxVectorAcross = 15;  // source pixels to a reduced one
constexpr std::uint64_t kMaxVectorDownTotal = std::uint64_t{1} << 16;
constexpr int kMaxVectorRowShare = 32767;
constexpr std::uint32_t kVectorWhole = 1u << 15;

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
      end_(outHeight) {
#if defined(__SSE2__)
  auto largest = [](const std::vector<Span>& spans) {
    std::uint64_t total = 0;
    for (const Span& s : spans) total = std::max(total, s.total);
    return total;
  };
  // Shares are in 1/outWidth of a source pixel across, 1/outHeight down.
  vector_ = largest(across_) <= kMaxVectorAcross * static_cast<std::uint64_t>(outWidth) &&
            largest(down_) <= kMaxVectorDownTotal && outHeight <= kMaxVectorRowShare;
#endif
  if (vector_ && PrepareColumns(width)) return;
  vector_ = false;
  perColumn_.resize(outWidth);
  gathered_.assign(static_cast<std::size_t>(outWidth) * 4, 0);
  currentSums_.assign(gathered_.size(), 0);
  followingSums_.assign(gathered_.size(), 0);
  for (int x = 0; x < outWidth; ++x) perColumn_[x] = 1.0 / static_cast<double>(across_[x].total);
}

AreaReduction AreaReduction::Part(int from, int to) const {
  AreaReduction part = *this;
  part.first_ = from;
  part.end_ = to;
  const bool splitWithPrevious = down_[static_cast<std::size_t>(from)].before >= 0;
  part.current_ = splitWithPrevious ? from - 1 : from;
  part.next_ = FirstRowOf(from);
  return part;
}

void AreaReduction::AddRow(const std::uint32_t* row) {
  if (next_ >= height_ || done()) return;
#if defined(__SSE2__)
  if (vector_) {
    switch (pairs_) {
      case 1:
        return AddRowVector<1>(row);
      case 2:
        return AddRowVector<2>(row);
      case 3:
        return AddRowVector<3>(row);
      default:
        return AddRowVector<0>(row);
    }
  }
#endif
  AddRowExact(row);
}

void AreaReduction::AddTransparentRows(int count) {
  const int end = static_cast<int>(std::min<long long>(height_, static_cast<long long>(next_) + std::max(count, 0)));
  while (next_ < end && !done()) {
    if (vector_ && static_cast<int>(down_.size()) == height_) {
      // Rows that pass straight through are written as they come.
      std::fill_n(Line(current_++), outWidth_, 0u);
      ++next_;
      continue;
    }
    // Nothing adds to the sums: on to the last row of the reduced row being
    // gathered, or as far as the transparent rows go.
    next_ = std::min(end, LastRowOf(current_) + 1);
    while (!done() && LastRowOf(current_) < next_) {
      if (vector_)
        FinishRowVector();
      else
        FinishRow();
    }
  }
}

bool AreaReduction::PrepareColumns(int width) {
  // Every output pixel gathers the same number of neighbouring pairs, its
  // span widened with pixels of no share, so that the loop over them runs
  // alike for all and never mispredicts.
  int taps = 0;
  for (const Span& s : across_)
    taps = std::max(taps, (s.after >= 0 ? s.after + 1 : s.fullTo) - (s.before >= 0 ? s.before : s.fullFrom));
  pairs_ = (taps + 1) / 2;
  if (2 * pairs_ > width) return false;
  firsts_.resize(across_.size());
  weights_.assign(across_.size() * pairs_ * 8, 0);
  std::vector<std::uint32_t> weights(2 * static_cast<std::size_t>(pairs_));
  for (std::size_t x = 0; x < across_.size(); ++x) {
    const Span& s = across_[x];
    const int from = s.before >= 0 ? s.before : s.fullFrom;
    const int to = s.after >= 0 ? s.after + 1 : s.fullTo;
    const int first = std::min(from, width - 2 * pairs_);
    firsts_[x] = first;
    // Each pixel's share of the span in 1/2^15, rounded; the largest takes
    // what rounding left over, so that they add up to a whole.
    std::fill(weights.begin(), weights.end(), 0);
    std::uint32_t sum = 0;
    std::size_t largest = 0;
    for (int i = from; i < to; ++i) {
      const std::uint64_t share = i == s.before  ? s.beforeShare
                                  : i == s.after ? s.afterShare
                                                 : static_cast<std::uint64_t>(outWidth_);
      const std::size_t k = static_cast<std::size_t>(i - first);
      weights[k] = static_cast<std::uint32_t>((share * kVectorWhole + s.total / 2) / s.total);
      sum += weights[k];
      if (weights[k] > weights[largest]) largest = k;
    }
    weights[largest] = weights[largest] + kVectorWhole - sum;
    // Lanes for a pair of neighbours: four of the first, four of the second.
    for (std::size_t k = 0; k < weights.size(); ++k)
      std::fill_n(weights_.begin() + static_cast<std::ptrdiff_t>((x * pairs_ * 2 + k) * 4), 4,
                  static_cast<std::uint16_t>(weights[k]));
  }
  if (static_cast<int>(down_.size()) != height_) {
    currentVector_.assign(across_.size() * 4, 0);
    followingVector_.assign(across_.size() * 4, 0);
  }
  return true;
}

#if defined(__SSE2__)
namespace {

// 128 times the average across of two output pixels, each the sum of
// `pairs` pairs of neighbours from `first` and `second`: eight 16-bit
// lanes, b g r a of the first then of the second. Channels are taken as
// 256 times their value, so that the high half of the product with a
// weight in 1/2^15 is in 1/128 of a level.
template <int kPairs>
[[gnu::always_inline]] inline __m128i AcrossTwo(const std::uint32_t* first, const std::uint32_t* second,
                                                const std::uint16_t* firstWeights, const std::uint16_t* secondWeights,
                                                int pairs) {
  const __m128i zero = _mm_setzero_si128();
  auto lanes = [](const std::uint16_t* weights, int k) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * k));
  };
  auto across = [&](const std::uint32_t* pixels, const std::uint16_t* weights) {
    __m128i sums = zero;
    const int count = kPairs > 0 ? kPairs : pairs;
    if constexpr (kPairs == 2) {
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
      return _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, four), lanes(weights, 0)),
                           _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, four), lanes(weights, 1)));
    }
    for (int k = 0; k < count; ++k) {
      const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + 2 * k));
      sums = _mm_add_epi16(sums, _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, two), lanes(weights, k)));
    }
    return sums;
  };
  // Each holds its even pixels' sums in the low half, its odd ones' in the
  // high half.
  const __m128i a = across(first, firstWeights), b = across(second, secondWeights);
  return _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
}

}  // namespace

template <int kPairs>
void AreaReduction::AddRowVector(const std::uint32_t* row) {
  const int y = next_++;
  // Locals, not members: the stores below could otherwise be taken to
  // change them, and they would be read again for every pixel.
  const int outWidth = outWidth_, pairs = pairs_;
  const int* firsts = firsts_.data();
  const std::uint16_t* weights = weights_.data();
  // An odd last pixel is gathered twice.
  auto twoAcross = [&](int x) {
    const int next = std::min(x + 1, outWidth - 1);
    return AcrossTwo<kPairs>(row + firsts[x], row + firsts[next], weights + static_cast<std::size_t>(x) * pairs * 8,
                             weights + static_cast<std::size_t>(next) * pairs * 8, pairs);
  };
  if (static_cast<int>(down_.size()) == height_) {
    std::uint32_t* line = Line(current_++);
    // Rounded half up, with what the products dropped on average.
    const __m128i half = _mm_set1_epi16(static_cast<std::int16_t>(64 + pairs));
    int x = 0;
    for (; x + 1 < outWidth; x += 2) {
      const __m128i levels = _mm_srli_epi16(_mm_add_epi16(twoAcross(x), half), 7);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(line + x), _mm_packus_epi16(levels, levels));
    }
    if (x < outWidth) {
      const __m128i levels = _mm_srli_epi16(_mm_add_epi16(twoAcross(x), half), 7);
      line[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(levels, levels)));
    }
    return;
  }
  // Row y adds to the reduced row being gathered by its share there, and
  // to the next one by the rest when it straddles their border. 128 times
  // an average is below 2^15: a multiply-add by the share in the low half
  // of each 32-bit lane multiplies the lanes.
  const Span& span = down_[current_];
  const bool straddles = span.after == y;
  const __m128i share = _mm_set1_epi32(static_cast<std::int32_t>(straddles ? span.afterShare : outHeight_));
  const __m128i rest = _mm_set1_epi32(static_cast<std::int32_t>(straddles ? down_[current_ + 1].beforeShare : 0));
  auto* current = reinterpret_cast<__m128i*>(currentVector_.data());
  auto* following = reinterpret_cast<__m128i*>(followingVector_.data());
  const __m128i zero = _mm_setzero_si128();
  auto add = [&](int x, __m128i scaled) {
    _mm_storeu_si128(current + x, _mm_add_epi32(_mm_loadu_si128(current + x), _mm_madd_epi16(scaled, share)));
    if (straddles)
      _mm_storeu_si128(following + x, _mm_add_epi32(_mm_loadu_si128(following + x), _mm_madd_epi16(scaled, rest)));
  };
  for (int x = 0; x < outWidth; x += 2) {
    const __m128i two = twoAcross(x);
    add(x, _mm_unpacklo_epi16(two, zero));
    if (x + 1 < outWidth) add(x + 1, _mm_unpackhi_epi16(two, zero));
  }
  while (!done() && LastRowOf(current_) <= y) FinishRowVector();
}
#endif

void AreaReduction::FinishRowVector() {
#if defined(__SSE2__)
  if (current_ >= first_) WriteRowVector();
#endif
  std::swap(currentVector_, followingVector_);
  std::fill(followingVector_.begin(), followingVector_.end(), 0);
  ++current_;
}

void AreaReduction::WriteRowVector() {
#if defined(__SSE2__)
  std::uint32_t* line = Line(current_);
  const __m128 perRow = _mm_set1_ps(1.0F / (128.0F * static_cast<float>(down_[current_].total)));
  const __m128 half = _mm_set1_ps(0.5F);
  for (int x = 0; x < outWidth_; ++x) {
    const __m128i sums =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(currentVector_.data() + 4 * static_cast<std::size_t>(x)));
    const __m128i whole = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(sums), perRow), half));
    const __m128i words = _mm_packs_epi32(whole, whole);
    line[x] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  }
#endif
}

void AreaReduction::AddRowExact(const std::uint32_t* row) {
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
  while (!done() && LastRowOf(current_) <= y) FinishRow();
}

void AreaReduction::FinishRow() {
  if (current_ >= first_) WriteRow();
  std::swap(currentSums_, followingSums_);
  std::fill(followingSums_.begin(), followingSums_.end(), 0);
  ++current_;
}

void AreaReduction::WriteRow() {
  std::uint32_t* line = Line(current_);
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
}

}  // namespace forms
