#include "platform/system/internal/ini_file.h"

#include <QByteArray>
#include <map>

#include "platform/runtime/native/qstring_bytes.h"
#include "platform/system/internal/ini_value.h"

namespace forms {
namespace {

// What QSettings reads is the reference here: each rule below is one of its
// reading, down to the odd ones, so that a file reads as it always did. A
// value after '=' is read in ini_value.cpp.

bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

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
  std::size_t pos = bytes.starts_with(kIniByteOrderMark) ? kIniByteOrderMark.size() : 0;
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
  return IniTextOfValue(ValueOf(*entry));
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

}  // namespace forms
