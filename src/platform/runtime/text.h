// Text functions of the run time over UTF-8 std::string. Lengths and
// positions count UTF-16 code units, as the run time's strings do.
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
