#include "platform/system/internal/ini_file.h"

#include <QByteArray>
#include <QStringDecoder>
#include <algorithm>
#include <map>

#include "platform/runtime/native/qstring_bytes.h"

namespace forms {
namespace {

// What QSettings reads is the reference here: each rule below is one of its
// reading, down to the odd ones, so that a file reads as it always did.

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

// One line from `pos`: it runs to a line end outside quotes; a backslash
// keeps the character after it, so a backslash at a line end continues the
// line; a ';' first on a line makes that line a comment, and elsewhere
// outside quotes ends the line. `equals` is the first '=' outside quotes.
bool NextLine(std::string_view data, std::size_t& pos, std::size_t& begin, std::size_t& end, std::size_t& equals) {
  const std::size_t n = data.size();
  std::size_t i = pos;
  while (i < n && IsLineSpace(data[i])) ++i;
  begin = i;
  equals = std::string_view::npos;
  bool inQuotes = false;
  while (i < n) {
    const char c = data[i++];
    if (c == '=') {
      if (!inQuotes && equals == std::string_view::npos) equals = i - 1;
    } else if (c == '\n' || c == '\r') {
      if (i == begin + 1) {
        ++begin;
      } else if (!inQuotes) {
        --i;
        break;
      }
    } else if (c == '\\') {
      if (i < n) {
        const char next = data[i++];
        if (i < n && ((next == '\n' && data[i] == '\r') || (next == '\r' && data[i] == '\n'))) ++i;
      }
    } else if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == ';') {
      if (i == begin + 1) {
        while (i < n && data[i] != '\n' && data[i] != '\r') ++i;
        while (i < n && IsLineSpace(data[i])) ++i;
        begin = i;
      } else if (!inQuotes) {
        --i;
        break;
      }
    }
  }
  pos = i;
  end = i;
  return end > begin;
}

// A key or section name: '\' stands for '/', %XX and %UXXXX for the
// character of that code.
QString UnescapedKey(std::string_view key) {
  const QString decoded = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
  QString result;
  result.reserve(decoded.size());
  qsizetype i = 0;
  while (i < decoded.size()) {
    const QChar c = decoded[i];
    if (c == u'\\') {
      result += u'/';
      ++i;
      continue;
    }
    if (c != u'%' || i == decoded.size() - 1) {
      result += c;
      ++i;
      continue;
    }
    qsizetype first = i + 1;
    int digits = 2;
    if (decoded[i + 1] == u'U') {
      ++first;
      digits = 4;
    }
    bool ok = false;
    ushort code = 0;
    // Qt's own number reading, which also takes spaces, a '+' and "0x".
    if (first + digits <= decoded.size()) code = QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
    if (!ok) {
      result += u'%';
      ++i;
      continue;
    }
    result += QChar(code);
    i = first + digits;
  }
  return result;
}

// A value read as QSettings reads it: text, or another type.
struct Value {
  bool isText = false;
  std::string text;
};

// How the plain text between escapes and quotes becomes characters: as Qt
// does, one stream of UTF-8, which drops a byte order mark at its start; or,
// where that stream is not UTF-8 or an escape cuts one of its characters,
// byte for byte, keeping each byte that is not part of a character as it is
// (a file's path, say), where Qt would give U+FFFD or put the cut character
// together after the escape.
enum class Decoding { kAsQt, kByBytes };

// The text after '=': quotes, the escapes \a \b \f \n \r \t \v \" \? \' \\,
// \xHEX and \OCTAL (as many digits as follow), a backslash at a line end
// joining the lines, and any other escaped character dropped. A ',' outside
// quotes makes a list. Spaces and tabs at the ends go, except where quotes
// or escapes made them.
Value ValueOfText(std::string_view s, Decoding decoding = Decoding::kAsQt) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  std::string plain;                 // all the plain text, to tell whether it is UTF-8
  std::vector<std::size_t> runEnds;  // and where each piece of it ends
  QString text;
  std::vector<qsizetype> escapedSurrogates;  // code units that escapes made
  bool isList = false;
  bool inQuotes = false;
  bool quoted = false;
  std::size_t i = 0;
  const std::size_t n = s.size();
  auto skipSpaces = [&] {
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  auto chopSpaces = [&](qsizetype limit) {
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
  };
  auto appendEscaped = [&](char16_t unit) {
    if (QChar::isSurrogate(unit)) escapedSurrogates.push_back(text.size());
    text += QChar(unit);
  };

  skipSpaces();
  qsizetype chopLimit = 0;
  bool atEnd = false;    // ended inside an escape: the ends are not trimmed
  bool decoded = false;  // some plain text has been taken
  while (i < n) {
    const char c = s[i];
    if (c == '\\') {
      if (++i >= n) {
        atEnd = true;
        break;
      }
      const char e = s[i++];
      static constexpr char kSimple[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                            {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                            {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
      bool simple = false;
      for (const auto& code : kSimple)
        if (e == code[0]) {
          text += QLatin1Char(code[1]);
          simple = true;
          break;
        }
      if (!simple && (e == 'x' || IsOctal(e))) {
        const bool hex = e == 'x';
        if (hex && i >= n) {
          atEnd = true;
          break;
        }
        if (!hex || IsHex(s[i])) {
          char16_t code = hex ? 0 : static_cast<char16_t>(e - '0');
          while (i < n && (hex ? IsHex(s[i]) : IsOctal(s[i]))) {
            code = static_cast<char16_t>(hex ? code << 4 | HexValue(s[i]) : code << 3 | (s[i] - '0'));
            ++i;
          }
          appendEscaped(code);
          if (i >= n) {
            atEnd = true;
            break;
          }
          chopLimit = text.size();
          continue;
        }
      } else if (!simple && (e == '\n' || e == '\r')) {
        if (i < n && (s[i] == '\n' || s[i] == '\r') && s[i] != e) ++i;
      }
      chopLimit = text.size();
      continue;
    }
    if (c == '"') {
      ++i;
      quoted = true;
      inQuotes = !inQuotes;
      if (!inQuotes) {
        skipSpaces();
        chopLimit = text.size();
      }
      continue;
    }
    if (c == ',' && !inQuotes) {
      if (!quoted) chopSpaces(chopLimit);
      isList = true;
      text.clear();
      escapedSurrogates.clear();
      quoted = false;
      ++i;
      skipSpaces();
      chopLimit = 0;
      continue;
    }
    std::size_t j = i + 1;
    while (j < n && s[j] != '\\' && s[j] != '"' && s[j] != ',') ++j;
    std::string_view run = s.substr(i, j - i);
    if (decoding == Decoding::kAsQt) {
      plain.append(run);
      runEnds.push_back(plain.size());
      text += utf8.decode(QByteArrayView(run.data(), static_cast<qsizetype>(run.size())));
    } else {
      if (!decoded && run.substr(0, 3) == kByteOrderMark) run.remove_prefix(3);
      text += TextOfBytes(run);
    }
    decoded = true;
    i = j;
  }
  if (!atEnd && !quoted) chopSpaces(chopLimit);
  if (isList) return {};
  if (decoding == Decoding::kAsQt) {
    // A character cut by an escape is put together after it by Qt; such
    // pieces are bytes too (no writer cuts a character, but a path can hold
    // a control character between bytes that are no character).
    const bool cut = std::any_of(runEnds.begin(), runEnds.end(), [&](std::size_t at) {
      return at < plain.size() && (static_cast<unsigned char>(plain[at]) & 0xC0) == 0x80;
    });
    if (cut || !IsUtf8(plain)) return ValueOfText(s, Decoding::kByBytes);
  }

  // Qt writes an unpaired surrogate as '?'; a byte kept from the file is not
  // one of those, however it is held here.
  std::vector<bool> escaped(static_cast<std::size_t>(text.size()), false);
  for (const qsizetype at : escapedSurrogates) escaped[static_cast<std::size_t>(at)] = true;
  const auto escapedAt = [&](qsizetype k) { return k >= 0 && k < text.size() && escaped[static_cast<std::size_t>(k)]; };
  for (const qsizetype at : escapedSurrogates) {
    const char16_t unit = text[at].unicode();
    const bool paired = QChar::isHighSurrogate(unit)
                            ? escapedAt(at + 1) && QChar::isLowSurrogate(text[at + 1].unicode())
                            : escapedAt(at - 1) && QChar::isHighSurrogate(text[at - 1].unicode());
    if (!paired) text[at] = u'?';
  }

  // The types QSettings stores as "@Type(...)". A stored variant (@Variant,
  // @DateTime) is taken for another type without looking inside: it could
  // hold text, but nothing ever wrote one here.
  if (text.startsWith(u'@')) {
    if (text.endsWith(u')')) {
      if (text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
          text.startsWith(QLatin1String("@DateTime(")) || text == QLatin1String("@Invalid()"))
        return {};
      if (text.startsWith(QLatin1String("@String("))) return {true, BytesOfText(text.sliced(8).chopped(1))};
      for (const auto& [type, arguments] : {std::pair{"@Rect(", 4}, {"@Size(", 2}, {"@Point(", 2}}) {
        const QLatin1String name(type);
        if (!text.startsWith(name)) continue;
        // Qt counts a space or a ')' as the end of one argument.
        qsizetype count = 0;
        for (qsizetype k = name.size(); k < text.size(); ++k) count += text[k] == u' ' || text[k] == u')';
        if (count == arguments) return {};
      }
    }
    if (text.startsWith(QLatin1String("@@"))) return {true, BytesOfText(text.sliced(1))};
  }
  return {true, BytesOfText(text)};
}

}  // namespace

IniFile IniFile::Parse(std::string_view bytes) {
  IniFile file;
  file.bytes_ = bytes;
  // As QSettings: the sections are found first, then each one's lines are
  // read on their own. A byte order mark is passed over while the sections
  // are found, but the lines before the first section are read from the
  // file's first byte, mark and all.
  struct Part {
    QString section;
    std::size_t begin, end;  // its lines, after its header
  };
  std::vector<Part> parts{{QString(), 0, bytes.size()}};
  std::size_t pos = bytes.substr(0, 3) == kByteOrderMark ? 3 : 0;
  std::size_t begin = 0, end = 0, equals = 0;
  while (NextLine(bytes, pos, begin, end, equals)) {
    const std::string_view line = bytes.substr(begin, end - begin);
    if (line.front() != '[') continue;
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
      file.damaged_ = true;
      close = line.size();
    }
    const std::string_view name = Trimmed(line.substr(1, close - 1));
    const QByteArray name8(name.data(), static_cast<qsizetype>(name.size()));
    QString section;
    if (name8.compare("general", Qt::CaseInsensitive) != 0) {
      if (name8.compare("%general", Qt::CaseInsensitive) == 0)
        section = QString::fromLatin1(name8.sliced(1)) + u'/';
      else
        section = UnescapedKey(name) + u'/';
    }
    parts.back().end = begin;
    parts.push_back({section, end, bytes.size()});
    file.sections_.push_back({section, end});
  }

  for (std::size_t p = 0; p < parts.size(); ++p) {
    const Part& part = parts[p];
    const std::string_view lines = bytes.substr(0, part.end);
    pos = part.begin;
    while (NextLine(lines, pos, begin, end, equals)) {
      if (p > 0) file.sections_[p - 1].lastEnd = end;
      if (equals == std::string_view::npos) {
        file.damaged_ = true;
        continue;
      }
      const std::string_view key = Trimmed(bytes.substr(begin, equals - begin));
      file.entries_.push_back(
          {part.section + UnescapedKey(key), file.entries_.size(), part.section, {begin, end, equals}});
    }
  }
  return file;
}

const IniFile::Entry* IniFile::Winner(const QString& fullKey) const {
  // QSettings reads section after section in the order of their names, each
  // from the top, and a later value of a key replaces an earlier one.
  const Entry* winner = nullptr;
  for (const Entry& entry : entries_) {
    if (entry.fullKey != fullKey) continue;
    if (!winner || winner->section < entry.section || (winner->section == entry.section && winner->order < entry.order))
      winner = &entry;
  }
  return winner;
}

std::string_view IniFile::ValueOf(const Entry& entry) const {
  return bytes_.substr(entry.line.equals + 1, entry.line.end - entry.line.equals - 1);
}

std::optional<std::string> IniFile::Text(const std::string& section, const std::string& key) const {
  if (damaged_) return std::nullopt;
  const Entry* entry = Winner(TextOfBytes(section + "/" + key));
  if (!entry) return std::nullopt;
  Value value = ValueOfText(ValueOf(*entry));
  if (!value.isText) return std::nullopt;
  return std::move(value.text);
}

bool IniFile::SameExceptFor(const IniFile& edited, const QString& fullKey) const {
  // Every other key's winning value, compared as the file spells it.
  const auto values = [&fullKey](const IniFile& file) {
    std::map<QString, const Entry*> winners;
    for (const Entry& entry : file.entries_) {
      if (entry.fullKey == fullKey) continue;
      const Entry*& winner = winners[entry.fullKey];
      if (!winner || !(entry.section < winner->section)) winner = &entry;
    }
    std::map<QString, std::string_view> spelt;
    for (const auto& [key, entry] : winners) spelt.emplace(key, file.ValueOf(*entry));
    return spelt;
  };
  return values(*this) == values(edited);
}

std::optional<std::string> IniFile::WithText(const std::string& section, const std::string& key,
                                             const std::string& value) const {
  if (damaged_) return std::nullopt;
  const QString fullKey = TextOfBytes(section + "/" + key);
  const std::string escaped = IniEscapedText(value);
  std::string edited;
  if (const Entry* entry = Winner(fullKey)) {
    // In place, the key as it was spelt.
    edited.append(bytes_.substr(0, entry->line.equals + 1)).append(escaped).append(bytes_.substr(entry->line.end));
  } else {
    const QString name = TextOfBytes(section) + u'/';
    const Section* last = nullptr;
    for (const Section& s : sections_)
      if (s.name == name) last = &s;
    if (last) {
      // At the end of the section, after a comment that ends its last line.
      std::size_t at = last->lastEnd;
      if (at < bytes_.size() && bytes_[at] == ';')
        while (at < bytes_.size() && bytes_[at] != '\n' && bytes_[at] != '\r') ++at;
      const char* lineEnd = at < bytes_.size() && bytes_[at] == '\r' ? "\r\n" : "\n";
      edited.append(bytes_.substr(0, at)).append(lineEnd).append(key).append("=").append(escaped);
      edited.append(bytes_.substr(at));
    } else {
      // A new section at the end, after a blank line as QSettings leaves one.
      edited.append(bytes_);
      if (!edited.empty()) edited.append(edited.back() == '\n' ? "\n" : "\n\n");
      edited.append("[").append(section).append("]\n").append(key).append("=").append(escaped).append("\n");
    }
  }
  const IniFile check = Parse(edited);
  if (check.damaged() || check.Text(section, key) != value || !SameExceptFor(check, fullKey)) return std::nullopt;
  return edited;
}

std::string IniEscapedText(const std::string& value) {
  // Text that starts with '@' gets another, or it would read as a stored type.
  const std::string text = !value.empty() && value[0] == '@' ? "@" + value : value;
  std::string out;
  bool needsQuotes = false;
  bool escapeNextIfHex = false;  // after \x or \0, a hex digit would read as part of it
  auto hex = [&](unsigned c) { out.append("\\x").append(QByteArray::number(c, 16).toStdString()); };
  bool decoded = false;  // some of the text is written as it is
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const auto c = static_cast<unsigned char>(ch);
    // Qt drops a byte order mark where its reading of the plain text
    // starts: one there is written as an escape.
    if (!decoded && std::string_view(text).substr(i, 3) == kByteOrderMark) {
      hex(0xFEFF);
      escapeNextIfHex = true;
      i += 2;
      continue;
    }
    if (c == ';' || c == ',' || c == '=') needsQuotes = true;
    if (escapeNextIfHex && IsHex(ch)) {
      hex(c);
      continue;
    }
    escapeNextIfHex = false;
    switch (c) {
      case '\0':
        out += "\\0";
        escapeNextIfHex = true;
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      case '"':
      case '\\':
        out += '\\';
        out += ch;
        break;
      default:
        if (c <= 0x1F) {
          hex(c);
          escapeNextIfHex = true;
        } else {
          out += ch;  // UTF-8 as it is, and so any other byte
          decoded = true;
        }
    }
  }
  if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) out = '"' + out + '"';
  return out;
}

}  // namespace forms
