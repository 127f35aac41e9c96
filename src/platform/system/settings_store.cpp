#include "platform/system/settings_store.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <map>
#include <optional>

#include "platform/system/internal/checked_file.h"
#include "platform/system/internal/ini_file.h"
#include "platform/system/internal/store_lock.h"

namespace forms {
namespace {

// Our file is a few lines. One far larger is not ours: reading it would
// take the start-up and every menu choice, and memory to match.
constexpr std::size_t kMaxStoreBytes = 1024 * 1024;
// How long a write waits for another writer's lock before it is given up,
// as a write to a file that cannot be written is.
constexpr std::chrono::milliseconds kLockPatience{400};

// Where QSettings kept the file: $XDG_CONFIG_HOME/<app>/<app>.conf, or
// ~/.config when that is not set. The folder's bytes are taken as they are.
std::string StorePath(const std::string& appName) {
  std::string folder;
  if (!QStandardPaths::isTestModeEnabled()) folder = qgetenv("XDG_CONFIG_HOME").toStdString();
  if (folder.empty())
    folder = QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).toStdString();
  return folder + "/" + appName + "/" + appName + ".conf";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Values written in this run that could not be stored (the file or its
// folder may not be written, or another writer kept its lock): this run
// goes on reading them, and the next write tries them again, as QSettings
// kept them.
using Pending = std::map<std::pair<std::string, std::string>, std::string>;  // (section, key): value
std::map<std::string, Pending>& PendingWrites() {
  static std::map<std::string, Pending> pending;
  return pending;
}

// What the store holds now: the file read through a checked descriptor. A
// file that is not ours (a pipe, a folder, far too large, not in our format)
// reads as damaged, and one this user may not read as unreadable; neither
// is ever written.
struct Store {
  CheckedFile file;
  std::optional<IniFile> ini;  // over file.bytes, when they are ours
};

void Read(Store& store, const std::string& path) {
  store.file = ReadCheckedFile(path, kMaxStoreBytes);
  if (store.file.outcome == FileRead::kAbsent) store.file.bytes.clear();
  if (store.file.outcome != FileRead::kRead && store.file.outcome != FileRead::kAbsent) return;
  IniFile ini = IniFile::Parse(store.file.bytes);
  if (!ini.damaged()) store.ini = std::move(ini);
}

bool MakeFolders(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (folder != "/" && !MakeFolders(FolderOf(folder))) return false;
  return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Replaces the file by a new one in one step, so that a writer killed at any
// moment leaves the old file or the new. A link is kept: the file it leads to
// is replaced (a settings file kept with someone's other dot files, say).
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  std::string target = path;
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    target = real;
    ::free(real);
  }
  struct stat old;
  const bool existed = ::stat(target.c_str(), &old) == 0;
  // As QSettings, never over a file this user may not write.
  if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return false;

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = target + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36).toStdString();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // The new file keeps the old one's permissions; a first one gets the
  // usual ones, as the open above made it.
  bool ok = (!existed || ::fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename is in the folder: without this, a power cut soon after a menu
  // choice can bring the old file back.
  const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return true;
}

// Writes what is pending for the file at `path`, under its lock. Whatever
// cannot be written stays pending.
void WritePending(const std::string& path) {
  Pending& pending = PendingWrites()[path];
  if (!MakeFolders(FolderOf(path))) return;
  const StoreLock lock(path + ".lock", kLockPatience);
  if (lock.outcome() == StoreLock::Outcome::kBusy) return;
  // A folder where the lock cannot be made may still hold a link to a file
  // elsewhere: the write goes on without the lock, as QSettings's does.

  Store store;
  Read(store, path);
  if (!store.ini) {
    // Not ours, or not readable: writing would lose what it holds.
    PendingWrites().erase(path);
    return;
  }
  std::string bytes = store.file.bytes;
  for (const auto& [name, value] : pending) {
    const std::optional<std::string> edited = IniFile::Parse(bytes).WithText(name.first, name.second, value);
    if (!edited) return;
    bytes = *edited;
  }
  if (bytes.size() > kMaxStoreBytes) return;
  if (ReplaceFile(path, bytes)) PendingWrites().erase(path);
}

}  // namespace

std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  const std::string path = StorePath(appName);
  Store store;
  Read(store, path);
  if (!store.ini) return defaultValue;
  const auto pending = PendingWrites().find(path);
  if (pending != PendingWrites().end()) {
    const auto value = pending->second.find({section, key});
    if (value != pending->second.end()) return value->second;
  }
  // Only text is ours; anything else in the file reads as absent.
  return store.ini->Text(section, key).value_or(defaultValue);
}

void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value) {
  const std::string path = StorePath(appName);
  // A file we cannot read or parse may still be someone's; writing would lose it.
  Store store;
  Read(store, path);
  if (!store.ini) return;
  PendingWrites()[path][{section, key}] = value;
  WritePending(path);
}

}  // namespace forms
