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

constexpr int kPeekBits = 13;  // the longest code

struct Entry {
  std::int16_t run = -1;  // -1: no code starts with these bits
  std::int8_t length = 0;
};
using Table = std::array<Entry, 1 << kPeekBits>;

void Add(Table& t, const char* code, int run) {
  const int len = static_cast<int>(std::strlen(code));
  int value = 0;
  for (int i = 0; i < len; ++i) value = value * 2 + (code[i] == '1');
  const int first = value << (kPeekBits - len);
  for (int i = 0; i < (1 << (kPeekBits - len)); ++i)
    t[first + i] = Entry{static_cast<std::int16_t>(run), static_cast<std::int8_t>(len)};
}

Table Build(bool white) {
  Table t{};
  const auto& terminating = white ? kWhiteTerminating : kBlackTerminating;
  const auto& makeup = white ? kWhiteMakeup : kBlackMakeup;
  for (int i = 0; i < 64; ++i) Add(t, terminating[i], i);
  for (int i = 0; i < 27; ++i) Add(t, makeup[i], 64 * (i + 1));
  for (int i = 0; i < 13; ++i) Add(t, kSharedMakeup[i], 1792 + 64 * i);
  return t;
}

const Table& Codes(bool white) {
  static const Table w = Build(true), b = Build(false);
  return white ? w : b;
}

// The stream's bits, most significant first, through a window that always
// holds the longest code ahead unless the file ends first.
class BitReader {
 public:
  BitReader(SourceWindow& in, std::size_t offset) : in_(in), offset_(offset) { Refill(); }
  bool AtEnd() {
    Ensure();
    return pos_ >= bits_;
  }
  // Past the end reads as zeros.
  unsigned Peek(int n) {
    Ensure();
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
      const std::size_t at = pos_ + i;
      const unsigned bit = at < bits_ ? (p_[at >> 3] >> (7 - (at & 7))) & 1 : 0;
      v = v * 2 + bit;
    }
    return v;
  }
  void Skip(int n) { pos_ += n; }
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
    p_ = have > 0 ? in_.At(offset_) : nullptr;
    bits_ = have * 8;
    ends_ = have < need;
  }

  SourceWindow& in_;
  std::size_t offset_;  // of p_[0]
  const std::uint8_t* p_ = nullptr;
  std::size_t bits_ = 0, pos_ = 0;
  bool ends_ = false;  // the file ends within the window
};

// One run of a colour: make-up codes, then one terminating code. -1 when
// the bits are no code or the data ends.
long ReadRun(BitReader& in, bool white) {
  long run = 0;
  for (;;) {
    if (in.AtEnd()) return -1;
    const Entry e = Codes(white)[in.Peek(kPeekBits)];
    if (e.run < 0 || static_cast<std::size_t>(e.length) > in.Left()) return -1;
    in.Skip(e.length);
    run += e.run;
    if (e.run < 64) return run;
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
bool ReadLine(BitReader& in, const Layout& L, Out& out) {
  SkipLineStarts(in);
  if (in.AtEnd()) return false;
  bool white = true;
  for (long x = 0; x < L.width; white = !white) {
    const long run = ReadRun(in, white);
    if (run < 0) return false;
    out.Run(L.palette[white ? 0 : 1], static_cast<int>(std::min<long>(run, L.width)));
    x += run;
  }
  out.NextLine();
  return true;
}

}  // namespace

bool DecodeHuffman1d(const ByteSource& source, const Layout& L, const StoredRows& rows, const DecodeOptions& options) {
  // A code is 13 bits at most, so three bytes hold one wherever it starts.
  SourceWindow window(source, std::max<std::size_t>(options.bytes_per_read, 3));
  BitReader in(window, L.pixel_offset);
  // Where a row's codes start is known only from the rows before it: those
  // before the range are read and dropped.
  StreamTracker before(L.width, rows.first);
  bool more = true;
  while (more && !before.Done()) more = ReadLine(in, L, before);
  StreamCursor out(L, rows, options.target_is_zeroed);
  while (more && !out.Done()) more = ReadLine(in, L, out);
  out.Finish();
  return out.opaque();
}

}  // namespace bmp::detail
