// The run time's text functions, as the layer offers them, over
// std::string, which holds the text's bytes in the system's ANSI code page
// (UTF-8). Lengths and positions count UTF-16 code units, as the run time's
// strings do; a byte that is not part of a UTF-8 character (a file name from
// an older system, say) counts as one character and is kept exactly.
#pragma once

#include <string>

namespace forms {

long Len(const std::string& s);
std::string Left(const std::string& s, long n);
std::string Right(const std::string& s, long n);
// Mid from position `start` (1-based); n < 0 means to the end.
std::string Mid(const std::string& s, long start, long n = -1);
std::string LCase(const std::string& s);
// 1-based position of `what` in `s` from `start`, 0 when absent.
long InStr(long start, const std::string& s, const std::string& what);

}  // namespace forms
