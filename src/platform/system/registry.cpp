#include "platform/system/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/runtime/native/qstring_bytes.h"
#include "platform/system/internal/checked_file.h"
#include "platform/system/internal/registry_hive.h"

namespace forms {
namespace {

// A hive larger than this is not an export of a few keys; it reads as damaged
// rather than filling memory.
constexpr std::size_t kMaxHiveBytes = 16 * 1024 * 1024;

// Rights that would let the caller change the hive.
constexpr Long kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000 /* DELETE */ |
                              0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;

// The hive's path as bytes, from the variables as they are set.
std::string MachineHivePath() {
  std::string named = qgetenv("PIXMORA_HKLM").toStdString();
  if (!named.empty()) return named;
  std::string dirs = qgetenv("XDG_CONFIG_DIRS").toStdString();
  if (dirs.empty()) dirs = "/etc/xdg";
  std::vector<std::string> searched;
  for (std::size_t at = 0; at <= dirs.size();) {
    std::size_t colon = dirs.find(':', at);
    if (colon == std::string::npos) colon = dirs.size();
    if (colon > at) searched.push_back(dirs.substr(at, colon - at));
    at = colon + 1;
  }
#ifdef PIXMORA_SYSCONFDIR
  // Installed under /usr/local, the program's default hive lands in
  // /usr/local/etc/xdg, which the desktop's list does not name.
  const std::string installed = PIXMORA_SYSCONFDIR "/xdg";
  if (std::find(searched.begin(), searched.end(), installed) == searched.end()) searched.push_back(installed);
#endif
  std::string first;
  for (const std::string& dir : searched) {
    if (dir[0] != '/') continue;  // relative entries are invalid and ignored
    std::string path = dir + "/Pixmora/HKEY_LOCAL_MACHINE.reg";
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) return path;
    if (first.empty()) first = path;
  }
  return first.empty() ? "/etc/xdg/Pixmora/HKEY_LOCAL_MACHINE.reg" : first;
}

struct OpenKey {
  HiveValues values;
  Long rights = 0;
};

std::map<Long, OpenKey>& OpenKeys() {
  static std::map<Long, OpenKey> keys;
  return keys;
}

Long NewHandle() {
  static Long next = 0x100;
  next += 4;
  return next;
}

bool IsPredefinedRoot(Long key) { return key >= HKEY_CLASSES_ROOT && key <= static_cast<Long>(0x80000006u); }

}  // namespace

Long RegOpenKeyExA(Long key, const std::string& subKey, Long options, Long samDesired, Long& result) {
  (void)options;
  result = 0;
  if (key != HKEY_LOCAL_MACHINE) return IsPredefinedRoot(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;

  // The bytes parsed are those of the descriptor checked: a path swapped
  // for a pipe after a look at it cannot make the read wait.
  const std::string path = MachineHivePath();
  const CheckedFile file = ReadCheckedFile(path, kMaxHiveBytes);
  if (file.outcome == FileRead::kAbsent || file.outcome == FileRead::kNotAFile) return ERROR_FILE_NOT_FOUND;
  if ((samDesired & kWriteRights) && ::access(path.c_str(), W_OK) != 0) return ERROR_ACCESS_DENIED;
  if (file.outcome == FileRead::kUnreadable) return ERROR_ACCESS_DENIED;

  // Too large a file reads as damaged, as an empty one does.
  const Hive hive =
      Hive::Parse(QByteArrayView(file.bytes.data(), static_cast<qsizetype>(file.bytes.size())), "HKEY_LOCAL_MACHINE");
  const HiveValues* values = hive.Find(TextOfBytes(subKey));
  if (!values) return ERROR_FILE_NOT_FOUND;
  result = NewHandle();
  OpenKeys()[result] = OpenKey{*values, samDesired};
  return ERROR_SUCCESS;
}

Long RegQueryValueExA(Long key, const std::string& valueName, Long reserved, Long& type, std::uint8_t* data,
                      Long& dataSize) {
  (void)reserved;
  const auto it = OpenKeys().find(key);
  if (it == OpenKeys().end()) return ERROR_INVALID_HANDLE;
  if (!(it->second.rights & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const auto value = it->second.values.find(TextOfBytes(valueName).toCaseFolded());
  if (value == it->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const auto& bytes = value->second.bytes;
  type = value->second.type;
  const auto size = static_cast<Long>(bytes.size());
  if (!data) {
    dataSize = size;
    return ERROR_SUCCESS;
  }
  if (size > dataSize) {
    dataSize = size;
    return ERROR_MORE_DATA;
  }
  if (size > 0) std::memcpy(data, bytes.data(), bytes.size());
  dataSize = size;
  return ERROR_SUCCESS;
}

Long RegCloseKey(Long key) { return OpenKeys().erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }

}  // namespace forms
