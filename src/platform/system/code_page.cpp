#include "platform/system/code_page.h"

#include <QString>

#include "platform/runtime/errors.h"
#include "platform/runtime/native/qstring_bytes.h"

namespace forms {

// The layer's text is the code page's bytes already: nothing to convert,
// and a byte that is no character of it stays the byte it was.
std::string FromAnsi(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

Long Asc(const std::string& text) {
  const QString s = TextOfBytes(text);
  if (s.isEmpty()) Raise(kErrInvalidCall);
  const qsizetype length = s.at(0).isHighSurrogate() && s.size() > 1 ? 2 : 1;
  quint32 code = 0;
  for (char b : BytesOfText(s.left(length))) code = code << 8 | static_cast<quint8>(b);
  return static_cast<Long>(code);
}

std::string Hex(Long value) { return QString::number(static_cast<quint32>(value), 16).toUpper().toStdString(); }

}  // namespace forms
