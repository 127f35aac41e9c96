#include "settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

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
bool Usable(const QSettings& settings) {
  struct Stamp {
    qint64 size;
    QDateTime modified;
    bool operator==(const Stamp&) const = default;
  };
  static QHash<QString, Stamp> damaged;
  const QFileInfo info(settings.fileName());
  const Stamp stamp{info.size(), info.lastModified()};
  switch (settings.status()) {
    case QSettings::NoError:
      return damaged.value(settings.fileName(), Stamp{-1, {}}) != stamp;
    case QSettings::FormatError:
      damaged.insert(settings.fileName(), stamp);
      return false;
    default:
      return false;
  }
}

// QSettings renames its temporary file over the old one but never flushes it
// to the disk; without this a power cut soon after a menu choice can lose it.
void FlushToDisk(const QString& path) {
  for (const QString& name : {path, QFileInfo(path).absolutePath()}) {
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    (void)::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  auto settings = Open(appName);
  if (!Usable(*settings)) return defaultValue;
  const QVariant value = settings->value(KeyPath(section, key));
  // Only text is ours; anything else in the file reads as absent.
  if (!value.isValid() || value.typeId() != QMetaType::QString) return defaultValue;
  return value.toString().toStdString();
}

void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value) {
  auto settings = Open(appName);
  // A file we cannot parse may still be someone's; writing would lose it.
  if (!Usable(*settings)) return;
  settings->setValue(KeyPath(section, key), QString::fromStdString(value));
  settings->sync();  // in the file before the handler returns
  if (settings->status() == QSettings::NoError) FlushToDisk(settings->fileName());
}

}  // namespace forms
