// Test helpers: registry hives and a stand-in system-information program
// written to a temporary folder.
#pragma once

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "support/kept_files.h"

namespace pixmora_test {

// REGEDIT4 text: the header, then `body` as it is.
inline QByteArray Hive(const QByteArray& body) { return "REGEDIT4\r\n\r\n" + body; }

// "hex(N):" data for `bytes`.
inline QByteArray HexData(int type, const QByteArray& bytes) {
  QByteArray out = "hex(" + QByteArray::number(type, 16) + "):";
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (i) out += ',';
    out += QByteArray::number(static_cast<quint8>(bytes[i]), 16).rightJustified(2, '0');
  }
  return out;
}

// A quoted text value of the export: backslashes and quotes escaped.
inline QByteArray Quoted(const QString& text) {
  QByteArray escaped = text.toUtf8();
  escaped.replace("\\", "\\\\").replace("\"", "\\\"");
  return '"' + escaped + '"';
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  KeepTestFile(path, bytes);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

// An executable shell script at `path` that writes "started" into `mark` when it runs.
inline void WriteMarkingProgram(const QString& path, const QString& mark) {
  QString quotedMark = mark;
  quotedMark.replace("'", "'\\''");
  WriteFile(path, ("#!/bin/sh\necho started > '" + quotedMark + "'\n").toUtf8());
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                  QFileDevice::ExeOther);
}

// Waits up to five seconds for `mark` to appear.
inline bool WaitForMark(const QString& mark) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000) {
    if (QFileInfo(mark).size() > 0) return true;
    QThread::msleep(20);
  }
  return false;
}

// Waits up to five seconds for every process in `pids` to end; once they
// have, every mark they were going to leave is there. The processes are not
// this one's children (they are started detached), so each is watched
// through a process descriptor, which turns readable when it ends.
inline bool WaitForEnd(const std::vector<long long>& pids) {
  QElapsedTimer timer;
  timer.start();
  for (const long long pid : pids) {
    // Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage, so a
    // C++ caller cannot link against it; the system call itself is the same.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) {
      if (errno == ESRCH) continue;  // ended and already reaped
      return false;
    }
    pollfd ended{fd, POLLIN, 0};
    const int left = static_cast<int>(std::max<qint64>(0, 5000 - timer.elapsed()));
    int ready = 0;
    do {
      ready = poll(&ended, 1, left);
    } while (ready < 0 && errno == EINTR);
    close(fd);
    if (ready != 1) return false;
  }
  return true;
}

}  // namespace pixmora_test
