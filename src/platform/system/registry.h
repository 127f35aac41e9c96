// The three registry functions the About box uses to find the desktop's
// system-information program. Linux has no registry, so HKEY_LOCAL_MACHINE is
// a hive file in the registry's own text export format (REGEDIT4):
//   $PIXMORA_HKLM when set, else the first Pixmora/HKEY_LOCAL_MACHINE.reg
//   under $XDG_CONFIG_DIRS (/etc/xdg when unset).
// Results are the registry's own codes: 0 on success, else an error code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/runtime/values.h"

namespace forms {

inline constexpr Long HKEY_CLASSES_ROOT = static_cast<Long>(0x80000000u);
inline constexpr Long HKEY_CURRENT_USER = static_cast<Long>(0x80000001u);
inline constexpr Long HKEY_LOCAL_MACHINE = static_cast<Long>(0x80000002u);
inline constexpr Long HKEY_USERS = static_cast<Long>(0x80000003u);

inline constexpr Long ERROR_SUCCESS = 0;
inline constexpr Long ERROR_FILE_NOT_FOUND = 2;
inline constexpr Long ERROR_ACCESS_DENIED = 5;
inline constexpr Long ERROR_INVALID_HANDLE = 6;
inline constexpr Long ERROR_MORE_DATA = 234;

// Access rights of a key.
inline constexpr Long KEY_QUERY_VALUE = 0x0001;
inline constexpr Long KEY_SET_VALUE = 0x0002;
inline constexpr Long KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr Long KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr Long KEY_NOTIFY = 0x0010;
inline constexpr Long KEY_CREATE_LINK = 0x0020;
inline constexpr Long KEY_READ = 0x20019;

// Value types.
inline constexpr Long REG_NONE = 0;
inline constexpr Long REG_SZ = 1;
inline constexpr Long REG_EXPAND_SZ = 2;
inline constexpr Long REG_BINARY = 3;
inline constexpr Long REG_DWORD = 4;

// Opens `subKey` (parts separated by backslashes, case-insensitive) below a
// root key. Rights beyond reading are granted only when the hive file may be
// written. On success `result` is a handle for RegQueryValueExA/RegCloseKey.
Long RegOpenKeyExA(Long key, const std::string& subKey, Long options, Long samDesired, Long& result);

// Reads the value `valueName` ("" for the key's default value) into
// `data` of `dataSize` bytes. On success the value's bytes stand at the start
// of `data`, `dataSize` holds their count and `type` the value's type; data
// that does not fit gives ERROR_MORE_DATA and leaves `data` alone.
Long RegQueryValueExA(Long key, const std::string& valueName, Long reserved, Long& type, std::uint8_t* data,
                      Long& dataSize);

Long RegCloseKey(Long key);

}  // namespace forms
