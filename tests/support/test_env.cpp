#include "support/test_env.h"

#include <QDir>
#include <QFile>

namespace pixmora_test {

void UsePrivateFolders(const QString& root) {
  QDir(root).mkpath("config");
  QDir(root).mkpath("runtime");
  QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_CONFIG_HOME", (root + "/config").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toLocal8Bit());
  qputenv("HOME", root.toLocal8Bit());
  // No test prints by accident: the print server lives where nothing is.
  // A test that prints for real points CUPS_SERVER at its own server.
  if (qEnvironmentVariableIsEmpty("PIXMORA_TEST_CUPS")) qputenv("CUPS_SERVER", (root + "/no-cups.sock").toLocal8Bit());
}

QString SettingsFilePath() { return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Pixmora/Pixmora.conf"; }

}  // namespace pixmora_test
