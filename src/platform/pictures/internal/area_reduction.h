// A picture reduced by area averaging as its rows come, top first or bottom
// first: each reduced pixel is the average of the source pixels its area
// covers, those it covers in part by the share of them it covers. One-pixel
// stripes come out grey, where taking every n-th pixel would keep one
// colour. Only the reduced rows being gathered are held, never the source
// picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace forms {

class AreaReduction {
 public:
  // Reduces `width` x `height` to `outWidth` x `outHeight`, each side on its
  // own (1 <= out <= source; a side kept as it is passes through). Reduced
  // row y is written to out + y * outStride, 0xAARRGGBB premultiplied.
  AreaReduction(int width, int height, int outWidth, int outHeight, std::uint32_t* out, std::size_t outStride);

  // The picture's next row: `width` pixels, 0xAARRGGBB premultiplied. Each
  // reduced row is written as soon as the last row it covers has come;
  // rows past the picture's last are ignored.
  void AddRow(const std::uint32_t* row);

  // The picture's next `count` rows, all transparent (rows a file holds no
  // pixels for): only the reduced rows they finish are written, so a
  // picture that declares many more rows than its file holds costs no
  // more than the rows it does hold.
  void AddTransparentRows(int count);

  // Rows come from the picture's bottom up, as most bitmap files store
  // them; asked before the first row. The reduction is the same: shares
  // are exact, and the spans of a side mirror each other end to end.
  void RowsComeBottomFirst() { bottomFirst_ = true; }

  // Every reduced row has been written (of a part: every row of the part).
  bool done() const { return current_ >= end_; }

  int outHeight() const { return outHeight_; }

  // The first and the last source row, counted in the order the rows come,
  // that reduced row `y` takes any of.
  int FirstRowOf(int y) const {
    const Span& span = down_[static_cast<std::size_t>(y)];
    return span.before >= 0 ? span.before : span.fullFrom;
  }
  int LastRowOf(int y) const {
    const Span& span = down_[static_cast<std::size_t>(y)];
    return span.after >= 0 ? span.after : span.fullTo - 1;
  }

  // A reduction, asked before any row has come, that writes reduced rows
  // [from, to) only, counted in the order the rows come, and takes source
  // rows FirstRowOf(from) to LastRowOf(to - 1) from its first AddRow on.
  // Parts write what the whole writes, pixel for pixel: each reduced row
  // is gathered from the same rows by the same shares. A source row split
  // between two reduced rows goes to the parts of both, so that parts can
  // run side by side without sharing any sums.
  AreaReduction Part(int from, int to) const;

 private:
  // How a side of `from` pixels maps onto a side of `to` pixels (to <=
  // from): output pixel j gathers the source pixels [fullFrom, fullTo)
  // whole, and the pixels on either side of them by the share of each that
  // lies in its span. A source pixel is never wider than an output pixel,
  // so it is split between at most two neighbours, and its two shares add
  // up to a whole. Shares are in 1/to of a source pixel.
  struct Span {
    int fullFrom = 0, fullTo = 0;
    int before = -1;  // the source pixel split with the previous output pixel, or -1
    std::uint32_t beforeShare = 0;
    int after = -1;  // the source pixel split with the next output pixel, or -1
    std::uint32_t afterShare = 0;
    std::uint64_t total = 0;  // the sum of all shares gathered
  };
  static std::vector<Span> Spans(int from, int to);

  // The vector path: output pixel x gathers `pairs_` pairs of source
  // pixels from `firsts_[x]` on (its span widened with pixels of no share,
  // so that every pixel takes the same steps), by its row of `weights_`:
  // each pixel's share of the span in 1/2^15, four times, one for each
  // channel.
  // False when the row is too narrow for the pairs.
  bool PrepareColumns(int width);
  template <int kPairs>
  void AddRowVector(const std::uint32_t* row);

  void FinishRowVector();
  void WriteRowVector();

  // Where reduced row `y`, counted in the order the rows come, is written.
  std::uint32_t* Line(int y) const {
    return out_ + static_cast<std::size_t>(bottomFirst_ ? outHeight_ - 1 - y : y) * outStride_;
  }

  void AddRowExact(const std::uint32_t* row);
  void FinishRow();
  void WriteRow();

  int height_, outWidth_, outHeight_;
  std::uint32_t* out_;
  std::size_t outStride_;
  std::vector<Span> across_, down_;
  // Reciprocals of the shares a column gathers: a multiplication per
  // channel instead of a division.
  std::vector<double> perColumn_;
  // A source row's sums across, and those of the reduced row being gathered
  // and of the one after it, per channel (b g r a) in shares: a source row
  // adds to at most these two.
  std::vector<std::uint64_t> gathered_, currentSums_, followingSums_;
  // The vector path, for spans of a few pixels across: rows that pass
  // straight through are written as soon as they are gathered; otherwise
  // the sums of the reduced row being gathered and of the next are kept as
  // 128 times the average across, by share of the row.
  bool vector_ = false;
  int pairs_ = 0;
  std::vector<int> firsts_;
  std::vector<std::uint16_t> weights_;
  std::vector<std::int32_t> currentVector_, followingVector_;
  bool bottomFirst_ = false;
  int next_ = 0;     // the source row AddRow takes next
  int current_ = 0;  // the reduced row being gathered
  // The reduced rows written, [first_, end_): all of them but in a part.
  // A part that starts on a row split with the reduced row before it
  // gathers that row's sums too, and drops them.
  int first_ = 0;
  int end_ = 0;
};

}  // namespace forms
