#include "platform/system/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QThread>
#include <memory>

namespace forms {
namespace {

QString KeyPath(const std::string& section, const std::string& key) {
  return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

// The store, fully parsed: QSettings parses a section only when a key of it
// is asked for, so damage elsewhere in the file would go unnoticed until a
// write, which would then drop the lines it could not read.
std::unique_ptr<QSettings> Open(const std::string& appName) {
  const QString app = QString::fromStdString(appName);
  auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, app, app);
  (void)settings->allKeys();
  return settings;
}

// QSettings keeps each file it parsed for the whole process and parses it
// again only when its size or time stamp changed, and it reports damage only
// while parsing: so the second look at an unchanged damaged file says "no
// error". The verdict is kept here the way QSettings keeps the file.
bool Damaged(const QSettings& settings) {
  struct Stamp {
    qint64 size;
    QDateTime modified;
    bool operator==(const Stamp&) const = default;
  };
  static QHash<QString, Stamp> damaged;
  const QFileInfo info(settings.fileName());
  const Stamp stamp{info.size(), info.lastModified()};
  if (settings.status() == QSettings::FormatError) {
    damaged.insert(settings.fileName(), stamp);
    return true;
  }
  return damaged.value(settings.fileName(), Stamp{-1, {}}) == stamp;
}

// A file we could not read, or a folder in its place: writing would replace
// whatever it holds with our few keys.
bool Unreadable(const QSettings& settings) {
  const QFileInfo info(settings.fileName());
  return info.exists() && (!info.isFile() || !info.isReadable());
}

// QSettings flushes its temporary file before renaming it over the old one,
// but not the folder that records the rename; without this a power cut soon
// after a menu choice can bring the old file back.
void FlushFolderToDisk(const QString& path) {
  const int fd =
      ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// QSettings locks the store around each write and takes a lock file it
// cannot read for a live one until it is 30 seconds old. A writer killed
// between creating its lock and filling it leaves an empty one, and the next
// write would freeze the window that long. A live writer fills its lock at
// once, so one that stays empty has been abandoned.
void RemoveAbandonedLock(const QString& storePath) {
  const QString lock = storePath + ".lock";
  for (int look = 0; look < 20; ++look) {
    const QFileInfo info(lock);
    if (!info.exists() || info.size() > 0) return;
    QThread::msleep(10);
  }
  QFile::remove(lock);
}

}  // namespace

std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  auto settings = Open(appName);
  // An unwritable file reports an access error at every look once a write to
  // it has failed, yet still holds what it read and what this run chose.
  if (Damaged(*settings)) return defaultValue;
  const QVariant value = settings->value(KeyPath(section, key));
  // Only text is ours; anything else in the file reads as absent.
  if (!value.isValid() || value.typeId() != QMetaType::QString) return defaultValue;
  return value.toString().toStdString();
}

void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value) {
  auto settings = Open(appName);
  // A file we cannot parse may still be someone's; writing would lose it.
  if (Damaged(*settings) || Unreadable(*settings)) return;
  settings->setValue(KeyPath(section, key), QString::fromStdString(value));
  RemoveAbandonedLock(settings->fileName());
  // In the file before the handler returns. A read-only file or folder fails
  // here without a word: the running window keeps the choice all the same.
  settings->sync();
  if (settings->status() == QSettings::NoError) FlushFolderToDisk(settings->fileName());
}

}  // namespace forms
