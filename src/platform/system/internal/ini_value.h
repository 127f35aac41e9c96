// Inside the layer: one value of the settings file, as it is spelt after a
// key's '=' in the INI dialect QSettings reads and writes, both ways.
//
// Values are the program's text: bytes, UTF-8 where they are text, and any
// bytes where they are a file's path. Bytes that are not UTF-8 are read and
// written as they are, where QSettings would read U+FFFD.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace forms {

// QSettings drops one where its reading of plain text starts: at the start of
// the file, and at the start of a value's plain text.
inline constexpr std::string_view kIniByteOrderMark = "\xEF\xBB\xBF";

// The text QSettings reads from `spelt`, or nothing where it reads another
// type (a list, a byte array, a stored variant, a rectangle...).
std::optional<std::string> IniTextOfValue(std::string_view spelt);

// How QSettings writes the text `value`: escapes, quotes and the '@' that
// keeps text from reading as a stored type.
std::string IniEscapedText(const std::string& value);

}  // namespace forms
