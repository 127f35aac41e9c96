// The write position of a compressed stream. Streams only ever move forward
// through the picture (runs, end of line, deltas), so every pixel they skip
// is filled transparent as the cursor passes it, and every output pixel is
// written exactly once.
//
// A cursor owns the rows [first, last) of the stream's own row order that
// are being decoded: it starts at (0, first) and is done on reaching
// `last`, so bands of one stream can be painted side by side.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "bitmap_bands.h"
#include "bitmap_decoder.h"
#include "bitmap_pixels.h"

namespace bmp::detail {

// Where the stream is, without painting: the arithmetic every cursor shares,
// so a scan of the stream and its decode agree on every position.
class StreamPosition {
 public:
  StreamPosition(int width, int first_row, int last_row) : width_(width), last_(last_row), y_(first_row) {}

  bool Done() const { return y_ >= last_; }
  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  // Pixels a run may still write on this row; the rest are dropped.
  int Room() const { return width_ - x_; }

 protected:
  // Where a move to (x, y) lands: past the last row is the end of the band,
  // past the end of a row is its end.
  void Aim(long long x, long long y, int* to_x, int* to_y) const {
    if (y >= last_) {
      y = last_;
      x = 0;
    }
    *to_x = static_cast<int>(std::min<long long>(x, width_));
    *to_y = static_cast<int>(y);
  }

  int width_, last_;
  int x_ = 0, y_;
};

class StreamCursor : public StreamPosition {
 public:
  StreamCursor(const Layout& layout, const StoredRows& rows, bool target_is_zeroed)
      : StreamPosition(layout.width, rows.first, rows.last), layout_(layout), rows_(rows), zeroed_(target_is_zeroed) {
    SetRow();
  }

  // Stream pixels are palette entries or RGB triples, always opaque; only
  // the pixels a stream skips make a picture less than opaque.
  void Put(std::uint32_t pixel) {
    if (x_ < width_) row_[x_++] = pixel;
  }

  void Run(std::uint32_t pixel, int count) {
    const int n = std::min(count, Room());
    if (n <= 0) return;
    std::uint32_t* dst = row_ + x_;
    for (int i = 0; i < n; ++i) dst[i] = pixel;
    x_ += n;
  }

  // Hands `paint` the place for up to `count` pixels and their number,
  // clipped to the row, and moves past them.
  template <class Paint>
  void Span(int count, Paint&& paint) {
    const int n = std::min(count, Room());
    if (n <= 0) return;
    paint(row_ + x_, n);
    x_ += n;
  }

  // Moves to (x, y) of the stream's own row order, filling what lies between.
  void MoveTo(long long x, long long y) {
    if (!Done() && y >= last_) {
      // Where the stream goes on, past these rows.
      beyond_x_ = static_cast<int>(std::min<long long>(x, width_));
      beyond_y_ = static_cast<int>(std::min<long long>(y, INT_MAX));
    }
    int to_x, to_y;
    Aim(x, y, &to_x, &to_y);
    while (y_ < to_y) {
      Clear(x_, width_);
      ++y_;
      x_ = 0;
      SetRow();
    }
    if (y_ < last_ && to_x > x_) {
      Clear(x_, to_x);
      x_ = to_x;
    }
  }

  void NextLine() { MoveTo(0, static_cast<long long>(y_) + 1); }
  void Delta(int dx, int dy) { MoveTo(static_cast<long long>(x_) + dx, static_cast<long long>(y_) + dy); }
  void Finish() { MoveTo(0, last_); }

  bool opaque() const { return !gaps_; }
  // Where the stream's next operation paints, once the cursor is done.
  int beyond_x() const { return beyond_x_; }
  int beyond_y() const { return beyond_y_; }

 private:
  void SetRow() {
    if (y_ < last_) row_ = rows_.Row(layout_, y_);
  }
  void Clear(int from, int to) {
    if (to <= from) return;
    if (!zeroed_) std::fill(row_ + from, row_ + to, kTransparent);
    gaps_ = true;
  }

  const Layout& layout_;
  StoredRows rows_;
  bool zeroed_;
  std::uint32_t* row_ = nullptr;
  bool gaps_ = false;
  int beyond_x_ = 0, beyond_y_ = 0;
};

// Follows a stream without painting, for the scan that finds where each
// band of rows starts and for rows before those decoded: done on reaching
// row `last_row`.
class StreamTracker : public StreamPosition {
 public:
  StreamTracker(int width, int last_row) : StreamPosition(width, 0, last_row) {}

  void Put(std::uint32_t) {
    if (x_ < width_) ++x_;
  }
  void Run(std::uint32_t, int count) { x_ += std::max(0, std::min(count, Room())); }
  template <class Paint>
  void Span(int count, Paint&&) {
    x_ += std::max(0, std::min(count, Room()));
  }
  void MoveTo(long long x, long long y) {
    int to_x, to_y;
    Aim(x, y, &to_x, &to_y);
    if (to_y > y_) {
      y_ = to_y;
      x_ = 0;
    }
    if (y_ < last_ && to_x > x_) x_ = to_x;
  }
  void NextLine() { MoveTo(0, static_cast<long long>(y_) + 1); }
  void Delta(int dx, int dy) { MoveTo(static_cast<long long>(x_) + dx, static_cast<long long>(y_) + dy); }
};

}  // namespace bmp::detail
