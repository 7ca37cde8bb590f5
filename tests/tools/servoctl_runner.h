#pragma once

// Runs the built servoctl and gives back what it said and how it ended.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

struct ServoctlRun {
  int status = -1;
  QString out;
  QString err;
};

// workingDirectory: where it runs; empty, the test's own.
inline ServoctlRun RunServoctl(const QStringList& args, const QByteArray& input = {},
                               const QString& workingDirectory = {}) {
  QProcess process;
  if (!workingDirectory.isEmpty()) process.setWorkingDirectory(workingDirectory);
  process.start(QStringLiteral(SERVOCTL_PATH), args);
  process.write(input);
  process.closeWriteChannel();
  ServoctlRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    run.err = QStringLiteral("servoctl did not finish");
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
#ifdef _WIN32
  // Windows' text streams end lines with CR LF.
  run.out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  run.err.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
  return run;
}

#ifdef SAMPLE_SFW_PATH
// The sample firmware by a name that holds in any working folder: on Windows
// a path without a drive is on the working folder's drive.
inline QString SamplePath() {
  return QFileInfo(QStringLiteral(SAMPLE_SFW_PATH)).absoluteFilePath();
}
#endif

// A test's own files: written whole (false when not), read back (empty when
// missing).
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
