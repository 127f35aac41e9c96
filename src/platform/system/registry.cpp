#include "platform/system/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstring>
#include <map>

#include "platform/system/internal/registry_hive.h"

namespace forms {
namespace {

// A hive larger than this is not an export of a few keys; it reads as damaged
// rather than filling memory.
constexpr qint64 kMaxHiveBytes = 16 * 1024 * 1024;

// Rights that would let the caller change the hive.
constexpr Long kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | 0x00010000 /* DELETE */ |
                              0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */;

QString MachineHivePath() {
  const QByteArray named = qgetenv("PIXMORA_HKLM");
  if (!named.isEmpty()) return QString::fromLocal8Bit(named);
  QString dirs = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS"));
  if (dirs.isEmpty()) dirs = "/etc/xdg";
  QStringList searched = dirs.split(':', Qt::SkipEmptyParts);
#ifdef PIXMORA_SYSCONFDIR
  // Installed under /usr/local, the program's default hive lands in
  // /usr/local/etc/xdg, which the desktop's list does not name.
  const QString installed = QStringLiteral(PIXMORA_SYSCONFDIR "/xdg");
  if (!searched.contains(installed)) searched.append(installed);
#endif
  QString first;
  for (const QString& dir : searched) {
    if (QDir::isRelativePath(dir)) continue;  // relative entries are invalid and ignored
    QString path = dir + "/Pixmora/HKEY_LOCAL_MACHINE.reg";
    if (QFileInfo::exists(path)) return path;
    if (first.isEmpty()) first = path;
  }
  return first.isEmpty() ? "/etc/xdg/Pixmora/HKEY_LOCAL_MACHINE.reg" : first;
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

  const QString path = MachineHivePath();
  const QFileInfo info(path);
  // Only a plain file: reading a pipe or a device could wait for ever or not end.
  if (!info.isFile()) return ERROR_FILE_NOT_FOUND;
  if ((samDesired & kWriteRights) && !info.isWritable()) return ERROR_ACCESS_DENIED;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return ERROR_ACCESS_DENIED;
  QByteArray text;
  if (file.size() <= kMaxHiveBytes) text = file.read(kMaxHiveBytes + 1);
  if (text.size() > kMaxHiveBytes) text.clear();  // grew while being read

  const Hive hive = Hive::Parse(text, "HKEY_LOCAL_MACHINE");
  const HiveValues* values = hive.Find(QString::fromLocal8Bit(subKey.c_str()));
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
  const auto value = it->second.values.find(QString::fromLocal8Bit(valueName.c_str()).toCaseFolded());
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
