/*
 * Converts between raw bytes and Qt text so that TextOfBytes followed by BytesOfText gives back
 * the same bytes. One strict decoder, CharacterAt, decides what counts as UTF-8 for both
 * TextOfBytes and IsUtf8; the bytes it refuses travel as single low surrogates, which BytesOfText
 * turns back.
 */
#include "platform/runtime/native/qstring_bytes.h"

#include <cstdint>

namespace forms {
namespace {

constexpr char16_t kEscapedByte = 0xDC00;  // plus the byte, which is 0x80 or above

// The length of the UTF-8 character at the start of `bytes`, or 0 when it
// does not start one: overlong forms, surrogates and code points past
// U+10FFFF are not UTF-8.
std::size_t CharacterAt(std::string_view bytes, char32_t& code) {
  // `bytes` must not be empty, as b(0) is read at once; both callers loop only while some are
  // left.
  const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = b(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  std::size_t length = 0;
  char32_t least = 0;
  // C0 and C1 could only start overlong forms, and F5 upwards only codes past U+10FFFF, so none of
  // them is accepted as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // A character cut off at the end is refused before its missing bytes are read.
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    // E3 81 82 builds 0x3, then 0xC1, then 0x3042.
    code = code << 6 | (b(i) & 0x3F);
  }
  // `least` catches overlong forms: E0 80 80 decodes to 0, below 0x800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

QString TextOfBytes(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  while (!bytes.empty()) {
    char32_t code = 0;
    std::size_t length = CharacterAt(bytes, code);
    if (length == 0) {
      // Only one byte is consumed, so decoding resumes at the very next: ED A0 80, an encoded
      // surrogate, becomes DCED DCA0 DC80.
      text += QChar(static_cast<char16_t>(kEscapedByte + static_cast<std::uint8_t>(bytes[0])));
      length = 1;
    } else if (code >= 0x10000) {
      text += QChar(QChar::highSurrogate(code));
      text += QChar(QChar::lowSurrogate(code));
    } else {
      text += QChar(static_cast<char16_t>(code));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

std::string BytesOfText(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    // Real pairs must be taken first, because their low half can look like an escaped byte:
    // U+10080 is D800 DC80.
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      ++i;
    } else if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
      bytes += static_cast<char>(unit - kEscapedByte);
    } else if (QChar::isSurrogate(unit)) {
      bytes += '?';
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    char32_t code = 0;
    const std::size_t length = CharacterAt(bytes, code);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

}  // namespace forms
