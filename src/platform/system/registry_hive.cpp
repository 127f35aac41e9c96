#include "platform/system/internal/registry_hive.h"

#include <QList>
#include <optional>

namespace forms {
namespace {

QString Fold(const QString& name) { return name.toCaseFolded(); }

// The export's text is in the system's ANSI code page, which is the locale's
// character set here (UTF-8).
QString Text(const QByteArray& bytes) { return QString::fromLocal8Bit(bytes); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A quoted string at `pos` (on its opening quote) with the export's two
// escapes, \\ and \"; `pos` ends after the closing quote.
std::optional<QByteArray> QuotedAt(const QByteArray& line, qsizetype& pos) {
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

// "hex:" and "hex(N):" data: two-digit bytes separated by commas.
std::optional<std::vector<std::uint8_t>> HexBytes(const QByteArray& list) {
  std::vector<std::uint8_t> bytes;
  const QByteArray trimmed = list.trimmed();
  if (trimmed.isEmpty()) return bytes;
  for (const QByteArray& part : trimmed.split(',')) {
    const QByteArray digits = part.trimmed();
    if (digits.size() != 2 || HexDigit(digits[0]) < 0 || HexDigit(digits[1]) < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(HexDigit(digits[0]) * 16 + HexDigit(digits[1])));
  }
  return bytes;
}

std::optional<HiveValue> DataOf(const QByteArray& data) {
  HiveValue value;
  if (data.startsWith('"')) {
    qsizetype pos = 0;
    const auto text = QuotedAt(data, pos);
    if (!text || !data.mid(pos).trimmed().isEmpty()) return std::nullopt;
    value.type = 1;  // REG_SZ
    value.bytes.assign(text->begin(), text->end());
    value.bytes.push_back(0);
    return value;
  }
  if (data.startsWith("dword:")) {
    const QByteArray digits = data.mid(6).trimmed();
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
    const uint type = data.mid(4, close - 4).toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    value.type = static_cast<std::int32_t>(type);
    listAt = close + 2;
  } else {
    return std::nullopt;
  }
  auto bytes = HexBytes(data.mid(listAt));
  if (!bytes) return std::nullopt;
  value.bytes = std::move(*bytes);
  return value;
}

}  // namespace

Hive::Hive() { keys_[QString()]; }

Hive Hive::Parse(const QByteArray& text, const QString& root) {
  Hive hive;
  auto damaged = [] {
    Hive h;
    h.damaged_ = true;
    return h;
  };

  QList<QByteArray> lines = text.split('\n');
  for (QByteArray& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  qsizetype i = 0;
  while (i < lines.size() && lines[i].trimmed().isEmpty()) ++i;
  if (i == lines.size()) return damaged();
  QByteArray header = lines[i++];
  if (header.startsWith("\xEF\xBB\xBF")) header.remove(0, 3);
  if (header.trimmed() != "REGEDIT4") return damaged();

  const QString rootFolded = Fold(root);
  HiveValues* section = nullptr;  // nullptr before the first section and in other roots
  bool inSection = false;
  for (; i < lines.size(); ++i) {
    QByteArray line = lines[i].trimmed();
    if (line.isEmpty() || line.startsWith(';')) continue;
    if (line.startsWith('[')) {
      if (!line.endsWith(']') || line.startsWith("[-")) return damaged();
      const QString path = Fold(Text(line.mid(1, line.size() - 2)));
      inSection = true;
      section = nullptr;
      if (path == rootFolded) {
        section = &hive.keys_[QString()];
      } else if (path.startsWith(rootFolded + '\\')) {
        const QString below = path.mid(rootFolded.size() + 1);
        if (below.isEmpty() || below.contains(QLatin1String("\\\\")) || below.endsWith('\\')) return damaged();
        // A key implies its parents.
        for (qsizetype cut = below.indexOf('\\'); cut >= 0; cut = below.indexOf('\\', cut + 1))
          hive.keys_[below.left(cut)];
        section = &hive.keys_[below];
      }
      continue;
    }
    // A value line: a name, '=', the data; hex lists go on over lines ending in '\'.
    while (line.endsWith('\\') && (line.contains("=hex:") || line.contains("=hex("))) {
      line.chop(1);
      if (++i >= lines.size()) return damaged();
      line += lines[i].trimmed();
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
    const auto value = DataOf(line.mid(pos + 1));
    if (!value) return damaged();
    if (section) (*section)[name] = *value;
  }
  return hive;
}

const HiveValues* Hive::Find(const QString& keyPath) const {
  const auto it = keys_.find(Fold(keyPath));
  return it == keys_.end() ? nullptr : &it->second;
}

}  // namespace forms
