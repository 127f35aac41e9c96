// When PIXMORA_TEST_KEEP_FILES names a folder, every registry hive and
// settings file a test writes is kept there as well, under hive/ and
// settings/, each once: the fuzzers of the hive and of the settings file
// start from them (fuzz/run-system.sh).
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

namespace pixmora_test {

inline void KeepTestFile(const QString& path, const QByteArray& bytes) {
  const QString folder = qEnvironmentVariable("PIXMORA_TEST_KEEP_FILES");
  if (folder.isEmpty()) return;
  const QString kind = path.endsWith(".reg") ? "hive" : path.endsWith(".conf") ? "settings" : QString();
  if (kind.isEmpty()) return;
  QDir().mkpath(folder + "/" + kind);
  QFile kept(folder + "/" + kind + "/" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
  if (kept.open(QIODevice::WriteOnly)) kept.write(bytes);
}

}  // namespace pixmora_test
