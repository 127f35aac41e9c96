// Reads one named value of one registry key as text.
#include <array>
#include <cstdint>

#include "about/frm_about.h"
#include "platform/system/code_page.h"
#include "platform/system/registry.h"

namespace pixmora {

using namespace forms;

Boolean frmAboutType::GetKeyValue(const Long& KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                                  std::string& KeyVal) {
  Long key = 0;
  Long type = 0;
  Long size = 1024;
  std::array<std::uint8_t, 1024> data{};

  // The key is closed on every way out, also when the cut below raises.
  struct CloseKey {
    Long& handle;
    ~CloseKey() { RegCloseKey(handle); }  // its result does not matter; a handle of 0 closes nothing
  } closeKey{key};

  auto failed = [&] {
    KeyVal = "";
    return False;
  };

  // Read rights only: the program never changes the registry, and an
  // ordinary user holds no more than these below HKEY_LOCAL_MACHINE.
  Long result = RegOpenKeyExA(KeyRoot, KeyName, 0, KEY_READ, key);
  if (result != ERROR_SUCCESS) return failed();

  data.fill(0);
  size = 1024;
  result = RegQueryValueExA(key, SubKeyRef, 0, type, data.data(), size);
  if (result != ERROR_SUCCESS) return failed();

  // The whole buffer becomes text and is cut before its first NUL, also when
  // the value holds a zero byte of its own. A buffer with no zero byte at all
  // fails the cut as the layer's Left does with a length of -1.
  std::string text = FromAnsi(data.data(), data.size());
  const long nul = InStr(1, text, std::string(1, '\0'));
  if (nul == 0) Raise(kErrInvalidCall);
  text = forms::Left(text, nul - 1);  // the text function, not the window's Left

  switch (type) {
    case REG_SZ:
      KeyVal = text;
      break;
    case REG_DWORD:
      // The character codes from last to first, after what the caller passed
      // in. Formatting without a format string gives the text back unchanged.
      for (long i = Len(text); i >= 1; --i) KeyVal += Hex(Asc(Mid(text, i, 1)));
      KeyVal = "&h" + KeyVal;
      break;
    default:
      break;  // any other type leaves KeyVal as the caller passed it
  }
  return True;
}

}  // namespace pixmora
