// OS/2 one-bit pictures compressed with the fax code of CCITT T.4, one
// dimension: each row alternates white and black runs, starting with white.
// White is palette entry 0 and black entry 1. Rows may be preceded by
// end-of-line codes with fill bits, which are skipped.
#include <algorithm>
#include <array>
#include <cstring>

#include "bitmap_compressed.h"
#include "bitmap_huffman_codes.h"
#include "bitmap_stream_cursor.h"
#include "bitmap_window.h"

namespace bmp::detail {
namespace {

constexpr std::size_t kPeekBits = 13;  // the longest code

struct Entry {
  std::int16_t run = -1;  // -1: no code starts with these bits
  std::int8_t length = 0;
};
using Table = std::array<Entry, std::size_t{1} << kPeekBits>;

void Add(Table& table, const char* code, int run) {
  const std::size_t length = std::strlen(code);
  std::size_t value = 0;
  for (std::size_t i = 0; i < length; ++i) value = value * 2 + (code[i] == '1');
  const std::size_t first = value << (kPeekBits - length);
  for (std::size_t i = 0; i < (std::size_t{1} << (kPeekBits - length)); ++i)
    table[first + i] = Entry{static_cast<std::int16_t>(run), static_cast<std::int8_t>(length)};
}

Table Build(bool white) {
  Table table{};
  const auto& terminating = white ? kWhiteTerminating : kBlackTerminating;
  const auto& makeup = white ? kWhiteMakeup : kBlackMakeup;
  for (std::size_t i = 0; i < terminating.size(); ++i) Add(table, terminating[i], static_cast<int>(i));
  for (std::size_t i = 0; i < makeup.size(); ++i) Add(table, makeup[i], 64 * static_cast<int>(i + 1));
  for (std::size_t i = 0; i < kSharedMakeup.size(); ++i) Add(table, kSharedMakeup[i], 1792 + 64 * static_cast<int>(i));
  return table;
}

const Table& Codes(bool white) {
  static const Table white_codes = Build(true), black_codes = Build(false);
  return white ? white_codes : black_codes;
}

// The stream's bits, most significant first, through a window that always
// holds the longest code ahead unless the file ends first.
class BitReader {
 public:
  // From bit `bit` (most significant first) of the byte at `offset`.
  BitReader(SourceWindow& in, std::size_t offset, std::size_t bit = 0) : in_(in), offset_(offset), pos_(bit) {
    Refill();
  }
  // The bit the next code starts at, counted from the file's start.
  std::size_t Bit() const { return offset_ * 8 + pos_; }
  bool AtEnd() {
    Ensure();
    return pos_ >= bits_;
  }
  // Past the end reads as zeros.
  unsigned Peek(std::size_t n) {
    Ensure();
    unsigned value = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t at = pos_ + i;
      const unsigned bit = at < bits_ ? (bytes_[at >> 3] >> (7 - (at & 7))) & 1 : 0;
      value = value * 2 + bit;
    }
    return value;
  }
  void Skip(std::size_t n) { pos_ += n; }
  std::size_t Left() {
    Ensure();
    return pos_ < bits_ ? bits_ - pos_ : 0;
  }

 private:
  void Ensure() {
    if (!ends_ && pos_ + kPeekBits > bits_) Refill();
  }
  void Refill() {
    offset_ += pos_ / 8;
    pos_ %= 8;
    const std::size_t need = (pos_ + kPeekBits + 7) / 8;
    const std::size_t have = in_.Get(offset_, need, in_.capacity());
    bytes_ = have > 0 ? in_.At(offset_) : nullptr;
    bits_ = have * 8;
    ends_ = have < need;
  }

  SourceWindow& in_;
  std::size_t offset_;  // of bytes_[0]
  const std::uint8_t* bytes_ = nullptr;
  std::size_t bits_ = 0, pos_ = 0;
  bool ends_ = false;  // the file ends within the window
};

// One run of a colour: make-up codes, then one terminating code. -1 when
// the bits are no code or the data ends.
long ReadRun(BitReader& in, bool white) {
  long run = 0;
  for (;;) {
    if (in.AtEnd()) return -1;
    const Entry code = Codes(white)[in.Peek(kPeekBits)];
    if (code.run < 0 || static_cast<std::size_t>(code.length) > in.Left()) return -1;
    in.Skip(static_cast<std::size_t>(code.length));
    run += code.run;
    if (code.run < 64) return run;
  }
}

void SkipLineStarts(BitReader& in) {
  while (!in.AtEnd()) {
    const unsigned next = in.Peek(12);
    if (next == 1) {
      in.Skip(12);
    } else if (next == 0) {
      in.Skip(1);  // a fill bit before an end-of-line code
    } else {
      return;
    }
  }
}

// One row: runs alternating white and black, starting with white, until
// the row is full. False when the data ends or breaks off first.
template <class Out>
bool ReadLine(BitReader& in, const Layout& layout, Out& out) {
  SkipLineStarts(in);
  if (in.AtEnd()) return false;
  bool white = true;
  for (long x = 0; x < layout.width; white = !white) {
    const long run = ReadRun(in, white);
    if (run < 0) return false;
    out.Run(layout.palette[white ? 0 : 1], static_cast<int>(std::min<long>(run, layout.width)));
    x += run;
  }
  out.NextLine();
  return true;
}

}  // namespace

bool DecodeHuffman1d(const ByteSource& source, const Layout& layout, const StoredRows& rows,
                     const DecodeOptions& options) {
  // A code is 13 bits at most, so three bytes hold one wherever it starts.
  StreamPlace* const place = options.place;
  std::unique_ptr<SourceWindow, DropWindow> own;
  SourceWindow& window = KeptWindow(place, own, source, std::max<std::size_t>(options.bytes_per_read, 3));
  const bool goes_on = place && rows.first != 0 && place->next_row == rows.first;
  bool more = !goes_on || place->offset != StreamPlace::kEnded;
  const std::size_t bit = goes_on && more ? place->offset : layout.pixel_offset * 8;
  BitReader in(window, bit / 8, bit % 8);
  if (!goes_on) {
    // Where a row's codes start is known only from the rows before it:
    // those before the range are read and dropped.
    StreamTracker before(layout.width, rows.first);
    while (more && !before.Done()) more = ReadLine(in, layout, before);
  }
  StreamCursor out(layout, rows, options.target_is_zeroed);
  while (more && !out.Done()) more = ReadLine(in, layout, out);
  out.Finish();
  if (place) place->Set(rows.last, more ? in.Bit() : StreamPlace::kEnded, 0, rows.last);
  return out.opaque();
}

}  // namespace bmp::detail
