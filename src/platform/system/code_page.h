// Text in the system's ANSI code page, which is the locale's character set
// (UTF-8 on current systems), and the layer's Asc and Hex over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/values.h"

namespace forms {

// Decodes `size` bytes; every zero byte becomes a NUL character, so the text
// keeps the length the bytes give it, and a byte that is no character of the
// code page stays as it is (one character of its own).
std::string FromAnsi(const std::uint8_t* data, std::size_t size);

// The ANSI code of the first character of `text`: its bytes in the code page,
// first byte highest; for a byte that is no character, that byte. An empty
// text raises 5.
Long Asc(const std::string& text);

// Upper-case hexadecimal digits without leading zeros.
std::string Hex(Long value);

}  // namespace forms
