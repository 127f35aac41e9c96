#include "platform/system/internal/ini_value.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <iterator>

#include "platform/runtime/native/qstring_bytes.h"

namespace forms {
namespace {

// What QSettings reads is the reference here, down to its odd rules, so that
// a value reads as it always did.

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// The control characters that have an escape of one letter, both ways.
constexpr char kControlEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},
                                       {'r', '\r'}, {'t', '\t'}, {'v', '\v'}};

// A value's text as its pieces come: plain bytes, and the code units that
// escapes make. Qt reads all the plain text as one stream of UTF-8 that drops
// a byte order mark at its start; its bytes are kept here as they are, which
// is the same text where they are UTF-8 and the same path where they are not
// (where Qt gives U+FFFD). Two escaped surrogates in a row are one character,
// and one without its pair is '?', as Qt writes one.
class ValueText {
 public:
  void AddPlain(std::string_view bytes) {
    if (!plainSeen_ && bytes.starts_with(kIniByteOrderMark)) bytes.remove_prefix(kIniByteOrderMark.size());
    plainSeen_ = true;
    if (bytes.empty()) return;  // the escapes on either side stay next to each other
    FlushUnits();
    bytes_.append(bytes);
  }
  void AddUnit(char16_t unit) { units_ += QChar(unit); }
  std::string Take() {
    FlushUnits();
    return std::move(bytes_);
  }

 private:
  void FlushUnits() {
    for (qsizetype i = 0; i < units_.size(); ++i) {
      const QChar unit = units_[i];
      const bool paired = unit.isHighSurrogate() ? i + 1 < units_.size() && units_[i + 1].isLowSurrogate()
                                                 : i > 0 && units_[i - 1].isHighSurrogate();
      if (unit.isSurrogate() && !paired) units_[i] = u'?';
    }
    bytes_ += BytesOfText(units_);
    units_.clear();
  }

  std::string bytes_;
  QString units_;  // from escapes, since the last plain bytes
  bool plainSeen_ = false;
};

// The escape after a backslash at `i`: \a \b \f \n \r \t \v \" \? \' \\,
// \xHEX and \OCTAL (as many digits as follow, the code kept to 16 bits), a
// backslash at a line end joining the lines, and any other escaped character
// dropped. Gives where the value goes on.
std::size_t ReadEscape(std::string_view s, std::size_t i, ValueText& text) {
  if (i >= s.size()) return i;
  const char e = s[i++];
  for (const auto& [letter, control] : kControlEscapes)
    if (e == letter) {
      text.AddUnit(static_cast<char16_t>(control));
      return i;
    }
  if (e == '"' || e == '?' || e == '\'' || e == '\\') {
    text.AddUnit(static_cast<char16_t>(e));
  } else if (e == 'x' && i < s.size() && IsHex(s[i])) {
    char16_t code = 0;
    for (; i < s.size() && IsHex(s[i]); ++i) code = static_cast<char16_t>(code << 4 | HexValue(s[i]));
    text.AddUnit(code);
  } else if (IsOctal(e)) {
    auto code = static_cast<char16_t>(e - '0');
    for (; i < s.size() && IsOctal(s[i]); ++i) code = static_cast<char16_t>(code << 3 | (s[i] - '0'));
    text.AddUnit(code);
  } else if ((e == '\n' || e == '\r') && i < s.size() && (s[i] == '\n' || s[i] == '\r') && s[i] != e) {
    ++i;  // the other half of a CR LF or LF CR
  }
  return i;
}

// The text spelt after '=', or nothing for a list (a ',' outside quotes).
// Quotes keep what they hold as it is; spaces and tabs go at the start, after
// a closing quote, and at the end of plain text that ends a value without
// quotes.
std::optional<std::string> UnescapedValue(std::string_view s) {
  ValueText text;
  bool inQuotes = false;
  bool quoted = false;
  std::size_t i = 0;
  const auto skipSpaces = [&] {
    while (i < s.size() && IsSpace(s[i])) ++i;
  };
  skipSpaces();
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\') {
      i = ReadEscape(s, i + 1, text);
    } else if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) skipSpaces();
    } else if (c == ',' && !inQuotes) {
      return std::nullopt;
    } else {
      const std::size_t end = std::min(s.find_first_of("\\\",", i + 1), s.size());
      std::string_view plain = s.substr(i, end - i);
      if (end == s.size() && !quoted)
        while (!plain.empty() && IsSpace(plain.back())) plain.remove_suffix(1);
      text.AddPlain(plain);
      i = end;
    }
  }
  return text.Take();
}

// The text of `text` as a stored type: QSettings stores other types than text
// as "@Type(...)", and text that starts with '@' with another one before it.
// A stored variant (@Variant, @DateTime) is taken for another type without
// looking inside: it could hold text, but nothing ever wrote one here.
std::optional<std::string> TextOfStoredType(std::string_view text) {
  if (text.starts_with('@') && text.ends_with(')')) {
    if (text.starts_with("@ByteArray(") || text.starts_with("@Variant(") || text.starts_with("@DateTime(") ||
        text == "@Invalid()")
      return std::nullopt;
    if (text.starts_with("@String(")) return std::string(text.substr(8, text.size() - 9));
    for (const auto& [name, arguments] : {std::pair{std::string_view("@Rect("), 4}, {"@Size(", 2}, {"@Point(", 2}}) {
      if (!text.starts_with(name)) continue;
      // Qt counts a space or a ')' as the end of one argument.
      const std::string_view rest = text.substr(name.size());
      if (std::count(rest.begin(), rest.end(), ' ') + std::count(rest.begin(), rest.end(), ')') == arguments)
        return std::nullopt;
    }
  }
  if (text.starts_with("@@")) text.remove_prefix(1);
  return std::string(text);
}

}  // namespace

std::optional<std::string> IniTextOfValue(std::string_view spelt) {
  const std::optional<std::string> text = UnescapedValue(spelt);
  if (!text) return std::nullopt;
  return TextOfStoredType(*text);
}

std::string IniEscapedText(const std::string& value) {
  // Text that starts with '@' gets another, or it would read as a stored type.
  const std::string text = !value.empty() && value[0] == '@' ? "@" + value : value;
  std::string out;
  bool needsQuotes = false;
  bool escapeNextIfHex = false;  // after \x or \0, a hex digit would read as part of it
  bool plainSeen = false;        // some of the text is written as it is
  const auto hex = [&](unsigned c) { out.append("\\x").append(QByteArray::number(c, 16).toStdString()); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte order mark where the reading of plain text starts would be
    // dropped: one there is written as an escape.
    if (!plainSeen && std::string_view(text).substr(i).starts_with(kIniByteOrderMark)) {
      hex(0xFEFF);
      escapeNextIfHex = true;
      i += kIniByteOrderMark.size() - 1;
      continue;
    }
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    if (ch == ';' || ch == ',' || ch == '=') needsQuotes = true;
    if (escapeNextIfHex && IsHex(ch)) {
      hex(c);
      continue;
    }
    escapeNextIfHex = false;
    const auto* letter = std::find_if(std::begin(kControlEscapes), std::end(kControlEscapes),
                                      [ch](const auto& escape) { return escape[1] == ch; });
    if (letter != std::end(kControlEscapes)) {
      out.append("\\").append(1, (*letter)[0]);
    } else if (ch == '\0') {
      out.append("\\0");
      escapeNextIfHex = true;
    } else if (c <= 0x1F) {
      hex(c);
      escapeNextIfHex = true;
    } else if (ch == '"' || ch == '\\') {
      out.append("\\").append(1, ch);
    } else {
      out += ch;  // UTF-8 as it is, and so any other byte
      plainSeen = true;
    }
  }
  if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
  return out;
}

}  // namespace forms
