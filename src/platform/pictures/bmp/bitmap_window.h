// How every part of the decoder reads the file: through a window onto it
// that a reader moves forward, filled from the source a read at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>

#include "bitmap_decoder.h"
#include "bitmap_source.h"

namespace bmp::detail {

class SourceWindow {
 public:
  // Reads ask for `capacity` bytes at most.
  SourceWindow(const ByteSource& source, std::size_t capacity)
      : source_(source), capacity_(std::max<std::size_t>(capacity, 1)) {}
  SourceWindow(const SourceWindow&) = delete;
  SourceWindow& operator=(const SourceWindow&) = delete;

  std::size_t capacity() const { return capacity_; }

  // Makes the file's bytes from `offset` readable, at least `need` of them
  // (need <= capacity) unless the file ends first. When the window does not
  // hold them it reads afresh, `ask` bytes (clamped to [need, capacity]):
  // pointers from At() are then stale. Gives how many bytes are readable
  // from `offset`; fewer than `need` only where the file ends.
  std::size_t Get(std::size_t offset, std::size_t need, std::size_t ask) {
    if (offset >= end_) return 0;
    const std::size_t held_end = at_ + view_.size();
    const bool inside = offset >= at_ && offset <= held_end;
    if (!inside || (held_end - offset < need && held_end != end_)) Fill(offset, need, std::clamp(ask, need, capacity_));
    return std::min(at_ + view_.size(), end_) - offset;
  }

  // The byte at `offset`, which the last Get made readable.
  const std::uint8_t* At(std::size_t offset) const { return view_.data() + (offset - at_); }

 private:
  // Reads go forward through the file, each byte read once, and end on a
  // page boundary where they need not stop short of it: what the window
  // still holds is kept and the read goes on from where the last one
  // ended. The kernel then sees the file read as any reader reads it, and
  // leaves its pages as it would; windows that overlap or run backwards
  // make every later read of the file slower.
  void Fill(std::size_t offset, std::size_t need, std::size_t ask) {
    // Left uninitialised: only what a read puts there is ever looked at,
    // and a source that holds the file never writes it.
    if (!scratch_) scratch_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity_);
    std::size_t end = offset + ask;
    if (end / kPage * kPage >= offset + need) end = end / kPage * kPage;
    const std::size_t held_end = at_ + view_.size();
    std::size_t kept = 0;
    if (view_.data() == scratch_.get() && offset >= at_ && offset < held_end) {
      kept = held_end - offset;
      std::memmove(scratch_.get(), scratch_.get() + (offset - at_), kept);
    }
    const std::span<const std::uint8_t> got = source_.Read(offset + kept, {scratch_.get() + kept, end - offset - kept});
    // A source that holds the file gives its own bytes, from the offset asked.
    const bool copied = got.empty() || got.data() == scratch_.get() + kept;
    view_ = copied ? std::span<const std::uint8_t>(scratch_.get(), kept + got.size()) : got;
    at_ = offset;
    if (got.size() < end - offset - kept) end_ = offset + view_.size();
  }

  static constexpr std::size_t kPage = 4096;

  const ByteSource& source_;
  const std::size_t capacity_;
  std::unique_ptr<std::uint8_t[]> scratch_;
  std::span<const std::uint8_t> view_;  // the file's bytes from at_
  std::size_t at_ = 0;
  std::size_t end_ = std::numeric_limits<std::size_t>::max();  // where a short read found the file to end
};

// The window a stream keeps from one decode to the next, made on first use;
// one of the decode's own when there is nowhere to keep it.
inline SourceWindow& KeptWindow(StreamPlace* place, std::unique_ptr<SourceWindow, DropWindow>& own,
                                const ByteSource& source, std::size_t capacity) {
  auto& kept = place ? place->window : own;
  if (!kept) kept.reset(new SourceWindow(source, capacity));
  return *kept;
}

}  // namespace bmp::detail
