/*
 * Turns locale-encoded bytes into UTF-8 text, and a character or number into its code or hex
 * digits, through QString and without shared state.
 */
#include "platform/system/ansi_text.h"

#include <QByteArray>
#include <QString>

#include "platform/runtime/errors.h"

namespace forms {

std::string FromAnsi(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  return QString::fromLocal8Bit(bytes).toStdString();
}

Long Asc(const std::string& text) {
  const QString s = QString::fromStdString(text);
  if (s.isEmpty()) Raise(kErrInvalidCall);
  // A surrogate pair is one character; encoding only its first half would lose it.
  const qsizetype length = s.at(0).isHighSurrogate() && s.size() > 1 ? 2 : 1;
  const QByteArray bytes = s.left(length).toLocal8Bit();
  quint32 code = 0;
  // In a UTF-8 locale "é" is C3 A9, giving 0xC3A9 = 50089.
  for (char b : bytes) code = code << 8 | static_cast<quint8>(b);
  return static_cast<Long>(code);
}

// The unsigned cast makes -1 read "FFFFFFFF", not "-1".
std::string Hex(Long value) { return QString::number(static_cast<quint32>(value), 16).toUpper().toStdString(); }

}  // namespace forms
