#pragma once

// Runs the built servoctl and gives back what it said and how it ended.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct ServoctlRun {
  int status = -1;
  QString out;
  QString err;
};

inline ServoctlRun RunServoctl(const QStringList& args, const QByteArray& input = {}) {
  QProcess process;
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
  return run;
}
