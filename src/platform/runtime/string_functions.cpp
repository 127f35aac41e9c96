#include "platform/runtime/string_functions.h"

#include <QString>

#include "platform/runtime/native/qstring_bytes.h"

namespace forms {
namespace {
// Through the byte-exact form: a path's bytes that are not UTF-8 survive
// every cut, each counting as one character.
QString Q(const std::string& s) { return TextOfBytes(s); }
std::string S(const QString& s) { return BytesOfText(s); }
}  // namespace

long Len(const std::string& s) { return Q(s).size(); }
std::string Left(const std::string& s, long n) { return S(Q(s).left(n)); }
std::string Right(const std::string& s, long n) { return S(Q(s).right(n)); }
std::string Mid(const std::string& s, long start, long n) { return S(Q(s).mid(start - 1, n)); }
std::string LCase(const std::string& s) { return S(Q(s).toLower()); }

long InStr(long start, const std::string& s, const std::string& what) {
  const auto at = Q(s).indexOf(Q(what), start - 1);
  return at < 0 ? 0 : at + 1;
}

}  // namespace forms
