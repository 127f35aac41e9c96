// The write position of a compressed stream. Streams only ever move forward
// through the picture (runs, end of line, deltas), so every pixel they skip
// is filled transparent as the cursor passes it, and every output pixel is
// written exactly once.
#pragma once

#include <algorithm>
#include <cstdint>

#include "bitmap_decoder.h"
#include "bitmap_pixels.h"

namespace bmp::detail {

class StreamCursor {
 public:
  StreamCursor(const Layout& layout, const Target& target, bool target_is_zeroed)
      : width_(layout.width), height_(layout.height), top_down_(layout.top_down), zeroed_(target_is_zeroed),
        target_(target) {}

  bool Done() const { return y_ >= height_; }

  // Pixels past the end of the row are dropped until the next line starts.
  void Put(std::uint32_t pixel) {
    if (x_ < width_) {
      Row(y_)[x_++] = pixel;
      if ((pixel >> 24) != 0xFF) gaps_ = true;
    }
  }

  void Run(std::uint32_t pixel, int count) {
    const int n = std::min(count, width_ - x_);
    if (n <= 0) return;
    std::fill_n(Row(y_) + x_, n, pixel);
    x_ += n;
    if ((pixel >> 24) != 0xFF) gaps_ = true;
  }

  // Moves to (x, y) of the stream's own row order, filling what lies between.
  void MoveTo(long long x, long long y) {
    if (y >= height_) {
      y = height_;
      x = 0;
    }
    const int to_x = static_cast<int>(std::min<long long>(x, width_));
    const int to_y = static_cast<int>(y);
    while (y_ < to_y) {
      Clear(y_, x_, width_);
      ++y_;
      x_ = 0;
    }
    if (y_ < height_ && to_x > x_) {
      Clear(y_, x_, to_x);
      x_ = to_x;
    }
  }

  void NextLine() { MoveTo(0, static_cast<long long>(y_) + 1); }
  void Delta(int dx, int dy) { MoveTo(static_cast<long long>(x_) + dx, static_cast<long long>(y_) + dy); }
  void Finish() { MoveTo(0, height_); }

  int x() const { return x_; }
  int width() const { return width_; }
  bool opaque() const { return !gaps_; }

 private:
  std::uint32_t* Row(int y) const {
    const std::size_t out = top_down_ ? y : (height_ - 1 - y);
    return target_.pixels + out * target_.stride;
  }
  void Clear(int y, int from, int to) {
    if (to <= from) return;
    if (!zeroed_) std::fill(Row(y) + from, Row(y) + to, kTransparent);
    gaps_ = true;
  }

  int width_, height_;
  bool top_down_;
  bool zeroed_;
  Target target_;
  int x_ = 0, y_ = 0;
  bool gaps_ = false;
};

}  // namespace bmp::detail
