// Points the settings store of this test process at a folder of the test's
// own, and runs this test binary again as a second process when a test needs
// one (a writer to kill, a rival writer, an unprivileged user).
#pragma once

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "support/kept_files.h"

namespace pixmora_test {

// The store then lives in <folder>/Pixmora/Pixmora.conf. The store reads
// XDG_CONFIG_HOME at each use; QSettings, which tests use to read the file
// as earlier versions did, reads it once per process and is moved apart.
inline void UseSettingsFolder(const QString& folder) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

inline QString SettingsFileIn(const QString& folder) { return folder + "/Pixmora/Pixmora.conf"; }

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void WriteFileBytes(const QString& path, const QByteArray& bytes) {
  KeepTestFile(path, bytes);
  QDir().mkpath(path.section('/', 0, -2));
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

// The folder a child process was given, or empty in the test process itself.
inline constexpr const char* kChildFolderVariable = "PIXMORA_TEST_SETTINGS_FOLDER";
inline QString ChildFolder() { return qEnvironmentVariable(kChildFolderVariable); }

// Runs the tests matching `filter` of this binary in a new process whose
// store is in `folder`. As root, permissions are not enforced, so a child
// that must meet them runs as nobody.
struct ChildOptions {
  bool unprivileged = false;
  // In a mount namespace of its own (as root): what it mounts is gone with
  // it, and no one else sees it.
  bool privateMounts = false;
  QStringList environment;  // extra NAME=value pairs
};

inline void StartChild(QProcess& child, const QString& filter, const QString& folder,
                       const ChildOptions& options = {}) {
  QStringList args{QFile::symLinkTarget("/proc/self/exe"), "--gtest_filter=" + filter};
  QString program = args.takeFirst();
  if (options.unprivileged && ::geteuid() == 0) {
    args.prepend(program);
    args = QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups"} + args;
    program = "setpriv";
  }
  if (options.privateMounts) {
    args.prepend(program);
    args = QStringList{"--mount", "--propagation", "private"} + args;
    program = "unshare";
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildFolderVariable, folder);
  for (const QString& pair : options.environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(program, args);
}

}  // namespace pixmora_test
