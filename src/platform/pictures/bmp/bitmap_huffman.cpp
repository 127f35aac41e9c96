// OS/2 one-bit pictures compressed with the fax code of CCITT T.4, one
// dimension: each row alternates white and black runs, starting with white.
// White is palette entry 0 and black entry 1. Rows may be preceded by
// end-of-line codes with fill bits, which are skipped.
#include <array>
#include <cstring>

#include "bitmap_compressed.h"
#include "bitmap_huffman_codes.h"
#include "bitmap_stream_cursor.h"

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

class BitReader {
 public:
  BitReader(const std::uint8_t* p, std::size_t n) : p_(p), bits_(n * 8) {}
  bool AtEnd() const { return pos_ >= bits_; }
  // Past the end reads as zeros.
  unsigned Peek(int n) const {
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
      const std::size_t at = pos_ + i;
      const unsigned bit = at < bits_ ? (p_[at >> 3] >> (7 - (at & 7))) & 1 : 0;
      v = v * 2 + bit;
    }
    return v;
  }
  void Skip(int n) { pos_ += n; }
  std::size_t Left() const { return pos_ < bits_ ? bits_ - pos_ : 0; }

 private:
  const std::uint8_t* p_;
  std::size_t bits_, pos_ = 0;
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

}  // namespace

bool DecodeHuffman1d(std::span<const std::uint8_t> file, const Layout& L, const Target& target, bool target_is_zeroed) {
  StreamCursor out(L, target, target_is_zeroed);
  BitReader in(file.data() + L.pixel_offset, file.size() - L.pixel_offset);
  while (!out.Done()) {
    SkipLineStarts(in);
    if (in.AtEnd()) break;
    bool white = true;
    long x = 0;
    bool broken = false;
    while (x < L.width) {
      const long run = ReadRun(in, white);
      if (run < 0) {
        broken = true;
        break;
      }
      out.Run(L.palette[white ? 0 : 1], static_cast<int>(std::min<long>(run, L.width)));
      x += run;
      white = !white;
    }
    if (broken) break;
    out.NextLine();
  }
  out.Finish();
  return out.opaque();
}

}  // namespace bmp::detail
