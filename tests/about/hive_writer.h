// Test helpers: registry hives and a stand-in system-information program
// written to a temporary folder.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QThread>
#include <stdexcept>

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

}  // namespace pixmora_test
