#include "platform/system/shell_dir.h"

#include <QFileInfo>
#include <QProcess>
#include <utility>

#include "platform/runtime/errors.h"
#include "platform/testing/shell_testing.h"

namespace forms {

namespace {

// A zero byte would silently cut the path short and name another file.
QString PathArgument(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) Raise(kErrInvalidCall);
  return QString::fromLocal8Bit(QByteArray::fromStdString(path));
}

std::function<void(long long)>& shellWatch() {
  static std::function<void(long long)> watch;
  return watch;
}
}  // namespace

double Shell(const std::string& path, int windowStyle) {
  (void)windowStyle;
  // Only an absolute path: a bare name would be looked up in PATH, and a
  // relative one would let the current folder, wherever the program was
  // started from, choose what runs.
  const QFileInfo program(PathArgument(path));
  if (program.isRelative()) Raise(kErrFileNotFound);
  if (!program.exists()) Raise(kErrFileNotFound);
  if (!program.isFile() || !program.isExecutable()) Raise(kErrInvalidCall);
  qint64 pid = 0;
  if (!QProcess::startDetached(program.filePath(), {}, QString(), &pid)) Raise(kErrInvalidCall);
  if (shellWatch()) shellWatch()(pid);
  return static_cast<double>(pid);
}

std::string Dir(const std::string& path) {
  const QFileInfo file(PathArgument(path));
  if (!file.isFile()) return {};
  return file.fileName().toLocal8Bit().toStdString();
}

namespace testing {
void WatchShell(std::function<void(long long pid)> started) { shellWatch() = std::move(started); }
}  // namespace testing

}  // namespace forms
