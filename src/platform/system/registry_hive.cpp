#include "platform/system/internal/registry_hive.h"

#include <optional>

#include "platform/runtime/native/qstring_bytes.h"

namespace forms {
namespace {

QString Fold(const QString& name) { return name.toCaseFolded(); }

// The export's text is in the system's ANSI code page, the locale's character
// set (UTF-8); names keep any byte that is no character of it.
QString Text(QByteArrayView bytes) { return TextOfBytes(std::string_view(bytes.data(), bytes.size())); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The file's lines, one at a time, without their line ends ("\n" or "\r\n").
class Lines {
 public:
  explicit Lines(QByteArrayView text) : text_(text) {}
  bool Next(QByteArrayView& line) {
    if (at_ > text_.size()) return false;
    qsizetype end = text_.indexOf('\n', at_);
    if (end < 0) end = text_.size();
    line = text_.sliced(at_, end - at_);
    if (line.endsWith('\r')) line = line.chopped(1);
    at_ = end + 1;
    return true;
  }

 private:
  QByteArrayView text_;
  qsizetype at_ = 0;
};

// A quoted string at `pos` (on its opening quote) with the export's two
// escapes, \\ and \"; `pos` ends after the closing quote.
std::optional<QByteArray> QuotedAt(QByteArrayView line, qsizetype& pos) {
  if (pos >= line.size() || line[pos] != '"') return std::nullopt;
  QByteArray out;
  for (++pos; pos < line.size(); ++pos) {
    const char c = line[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\') {
      if (++pos >= line.size()) return std::nullopt;
      if (line[pos] != '\\' && line[pos] != '"') return std::nullopt;
    }
    out += line[pos];
  }
  return std::nullopt;
}

// "hex:" and "hex(N):" data: two-digit bytes separated by commas, with
// spaces around them allowed.
std::optional<std::vector<std::uint8_t>> HexBytes(QByteArrayView list) {
  std::vector<std::uint8_t> bytes;
  list = list.trimmed();
  if (list.isEmpty()) return bytes;
  qsizetype at = 0;
  for (;;) {
    qsizetype comma = list.indexOf(',', at);
    if (comma < 0) comma = list.size();
    const QByteArrayView digits = list.sliced(at, comma - at).trimmed();
    if (digits.size() != 2 || HexDigit(digits[0]) < 0 || HexDigit(digits[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[0]) * 16 + HexDigit(digits[1])));
    if (comma == list.size()) return bytes;
    at = comma + 1;
  }
}

std::optional<HiveValue> DataOf(QByteArrayView data) {
  HiveValue value;
  if (data.startsWith('"')) {
    qsizetype pos = 0;
    const auto text = QuotedAt(data, pos);
    if (!text || !data.sliced(pos).trimmed().isEmpty()) return std::nullopt;
    value.type = 1;  // REG_SZ
    value.bytes.assign(text->begin(), text->end());
    value.bytes.push_back(0);
    return value;
  }
  if (data.startsWith("dword:")) {
    const QByteArrayView digits = data.sliced(6).trimmed();
    if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
    std::uint32_t n = 0;
    for (char c : digits) {
      if (HexDigit(c) < 0) return std::nullopt;
      n = n * 16 + static_cast<std::uint32_t>(HexDigit(c));
    }
    value.type = 4;  // REG_DWORD, stored little-endian
    for (int i = 0; i < 4; ++i) value.bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    return value;
  }
  qsizetype listAt = -1;
  if (data.startsWith("hex:")) {
    value.type = 3;  // REG_BINARY
    listAt = 4;
  } else if (data.startsWith("hex(")) {
    const qsizetype close = data.indexOf("):");
    if (close < 5 || close > 12) return std::nullopt;
    bool ok = false;
    const uint type = data.sliced(4, close - 4).toByteArray().toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    value.type = static_cast<std::int32_t>(type);
    listAt = close + 2;
  } else {
    return std::nullopt;
  }
  auto bytes = HexBytes(data.sliced(listAt));
  if (!bytes) return std::nullopt;
  value.bytes = std::move(*bytes);
  return value;
}

}  // namespace

Hive::Hive() { keys_[QString()]; }

Hive Hive::Parse(QByteArrayView text, const QString& root) {
  Hive hive;
  auto damaged = [] {
    Hive h;
    h.damaged_ = true;
    return h;
  };

  Lines lines(text);
  QByteArrayView header;
  do {
    if (!lines.Next(header)) return damaged();
  } while (header.trimmed().isEmpty());
  if (header.startsWith("\xEF\xBB\xBF")) header = header.sliced(3);
  if (header.trimmed() != "REGEDIT4") return damaged();

  const QString rootFolded = Fold(root);
  HiveValues* section = nullptr;  // nullptr before the first section and in other roots
  bool inSection = false;
  QByteArrayView raw;
  while (lines.Next(raw)) {
    QByteArrayView line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[')) {
      if (!line.endsWith(']') || line.startsWith("[-")) return damaged();
      const QString path = Fold(Text(line.sliced(1, line.size() - 2)));
      inSection = true;
      section = nullptr;
      if (path == rootFolded) {
        section = &hive.keys_[QString()];
      } else if (path.startsWith(rootFolded + '\\')) {
        const QString below = path.mid(rootFolded.size() + 1);
        if (below.isEmpty() || below.contains(QLatin1String("\\\\")) || below.endsWith('\\')) return damaged();
        section = &hive.keys_[below];
      }
      continue;
    }
    // A value line: a name, '=', the data; hex lists go on over lines ending in '\'.
    QByteArray joined;
    if (line.endsWith('\\') && (line.contains("=hex:") || line.contains("=hex("))) {
      joined = line.toByteArray();
      while (joined.endsWith('\\')) {
        joined.chop(1);
        if (!lines.Next(raw)) return damaged();
        joined += raw.trimmed();
      }
      line = joined;
    }
    if (!inSection) return damaged();
    QString name;
    qsizetype pos = 0;
    if (line.startsWith('@')) {
      pos = 1;
    } else {
      const auto quoted = QuotedAt(line, pos);
      if (!quoted) return damaged();
      name = Fold(Text(*quoted));
    }
    if (pos >= line.size() || line[pos] != '=') return damaged();
    auto value = DataOf(line.sliced(pos + 1));
    if (!value) return damaged();
    if (section) (*section)[name] = std::move(*value);
  }
  return hive;
}

const HiveValues* Hive::Find(const QString& keyPath) const {
  const QString folded = Fold(keyPath);
  if (const auto it = keys_.find(folded); it != keys_.end()) return &it->second;
  // A parent of a named key: the keys below it sort right after its path
  // and a backslash.
  const QString below = folded + '\\';
  const auto next = keys_.lower_bound(below);
  if (next == keys_.end() || !next->first.startsWith(below)) return nullptr;
  static const HiveValues kNoValues;
  return &kNoValues;
}

}  // namespace forms
