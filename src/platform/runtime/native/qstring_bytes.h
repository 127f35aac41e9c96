// Inside the layer: its text, which is bytes in the system's ANSI
// code page (UTF-8 here), as Qt's strings hold it. Names of files are bytes
// that need not be UTF-8; Qt would turn each such byte into U+FFFD and so
// name another file. Here each byte that is not part of a UTF-8 character
// becomes one unpaired low surrogate, U+DC80 plus the byte, which no UTF-8
// text decodes to, so the bytes come back exactly.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace forms {

QString TextOfBytes(std::string_view bytes);

// The inverse of TextOfBytes. Other unpaired surrogates become '?', as Qt
// writes them.
std::string BytesOfText(const QString& text);

// Whether `bytes` are UTF-8 throughout.
bool IsUtf8(std::string_view bytes);

}  // namespace forms
