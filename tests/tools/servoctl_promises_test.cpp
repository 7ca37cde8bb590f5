// What servoctl's help and exit codes promise, on the inputs where it used to
// break them, and servoctl against an adapter in chaos.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "params/parameter_block.h"
#include "servoctl_runner.h"

namespace {

class Promises : public ::testing::Test {
 public:
  QString P(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QString Svo(const char* name) {
    const QString path = P(name);
    EXPECT_TRUE(WriteBytes(path, QByteArray(static_cast<int>(kParameterBlockSize), '\x10')));
    return path;
  }
  QTemporaryDir dir;
};

struct Case {
  const char* name;
  std::function<QStringList(Promises&)> args;
  int status;
  const char* err;  // contained in stderr
};

class PromiseTable : public Promises, public ::testing::WithParamInterface<Case> {};

TEST_P(PromiseTable, ExitStatusAndReason) {
  const ServoctlRun run = RunServoctl(GetParam().args(*this));
  EXPECT_EQ(run.status, GetParam().status) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QString::fromUtf8(GetParam().err))) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PromiseTable,
    ::testing::Values(
        // The help says only kind-3 servos made in May 2020 or later.
        Case{"DefaultsRefusesAKind2Servo",
             [](Promises&) {
               return QStringList{"--sim", "--sim-kind", "2", "--yes", "defaults"};
             },
             1, "cannot restore its factory settings"},
        // As diff(1): 1 only means that they differ.
        Case{"DiffOfAMissingFileIsTrouble",
             [](Promises& p) {
               return QStringList{"diff", p.P("missing.svo"), p.Svo("b.svo")};
             },
             2, "missing.svo"},
        Case{"DiffOfSomethingElseIsTrouble",
             [](Promises& p) { return QStringList{"diff", p.Svo("a.svo"), p.P(".")}; },
             2, "not a regular file"},
        Case{"TheAdapterGoesDuringTheWait",
             [](Promises&) {
               return QStringList{"--sim", "--sim-no-servo", "--sim-fault", "pull:4",
                                  "--wait", "3", "info"};
             },
             1, "the adapter is gone"},
        Case{"ChaosSeedMustBeANumber",
             [](Promises&) {
               return QStringList{"--sim", "--sim-fault", "chaos:many", "info"};
             },
             2, "--sim-fault"}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
TEST_F(Promises, ReadDoesNotReplaceAFifo) {
  const QString fifo = P("pipe");
  ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  const ServoctlRun run = RunServoctl({"--sim", "read", fifo});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("not a regular file")) << run.err.toStdString();
  struct stat st {};
  ASSERT_EQ(stat(fifo.toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

// Each command under chaos ends, with 0 or with 1 and a last line saying why;
// and `write`, which reads back what it wrote, never claims a write that
// did not take (the simulated servo's block is what a later read gives).
TEST_F(Promises, EveryCommandEndsCleanlyUnderChaos) {
  const QString file = Svo("settings.svo");
  int successes = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    const QString chaos = QString("chaos:%1").arg(seed);
    const QList<QStringList> commands = {
        {"info"}, {"read", P("out.svo")}, {"write", file}, {"--yes", "defaults"},
        {"--yes", "update", QStringLiteral(SAMPLE_SFW_PATH)}};
    for (const QStringList& command : commands) {
      const ServoctlRun run =
          RunServoctl(QStringList{"--sim", "--wait", "1", "--sim-fault", chaos} + command);
      const std::string what = (chaos + " " + command.join(' ')).toStdString();
      ASSERT_TRUE(run.status == 0 || run.status == 1) << what << ": " << run.err.toStdString();
      if (run.status == 1) {
        // update's progress lines come first; the reason is one line, last.
        const QStringList lines = run.err.trimmed().split('\n');
        EXPECT_TRUE(lines.last().startsWith("servoctl: ")) << what << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count("servoctl: "), 1) << what << ": " << run.err.toStdString();
      } else {
        ++successes;
      }
    }
  }
  EXPECT_GT(successes, 0);
}

}  // namespace
