#include "settings_store.h"

#include <QSettings>

namespace forms {
namespace {

QString KeyPath(const std::string& section, const std::string& key) {
  return QString::fromStdString(section) + '/' + QString::fromStdString(key);
}

std::unique_ptr<QSettings> Open(const std::string& appName) {
  const QString app = QString::fromStdString(appName);
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, app, app);
}

}  // namespace

std::string GetSetting(const std::string& appName, const std::string& section, const std::string& key,
                       const std::string& defaultValue) {
  auto settings = Open(appName);
  if (settings->status() != QSettings::NoError) return defaultValue;
  const QVariant value = settings->value(KeyPath(section, key));
  // Only text is ours; anything else in the file reads as absent.
  if (!value.isValid() || value.typeId() != QMetaType::QString) return defaultValue;
  return value.toString().toStdString();
}

void SaveSetting(const std::string& appName, const std::string& section, const std::string& key,
                 const std::string& value) {
  auto settings = Open(appName);
  // A file we cannot parse may still be someone's; writing would lose it.
  if (settings->status() != QSettings::NoError) return;
  settings->setValue(KeyPath(section, key), QString::fromStdString(value));
  settings->sync();  // on disk before the handler returns
}

}  // namespace forms
