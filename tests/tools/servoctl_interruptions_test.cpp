// servoctl on the simulator when the person at the bench acts mid-command:
// Ctrl-C while a servo's block, its factory settings or its firmware are
// being written waits until that write has ended, and an adapter pulled and
// put back to power-cycle the servo is waited for rather than given up.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "servoctl_runner.h"

namespace {

class Interruptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const ServoctlRun made = Servoctl({"--sim", "read", "servo.svo"});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
  }
  ServoctlRun Servoctl(const QStringList& args) { return RunServoctl(args, {}, dir.path()); }
  QTemporaryDir dir;
};

struct InterruptCase {
  const char* name;
  QStringList args;
  const char* finished;   // the procedure's last line: it ran to its end
  const char* said;       // what servoctl says before the signal ends it
};

// The signal arrives as the first report of the write goes out; without the
// deferral the program would end there, with the servo half written.
TEST_F(Interruptions, CtrlCWaitsForTheWriteToEnd) {
  const InterruptCase cases[] = {
      {"write", {"--sim-fault", "interrupt:203", "write", "servo.svo"},
       "Success write parameter!", "servoctl: interrupted; the servo's settings were written "
                                   "in full first"},
      {"defaults", {"--sim-fault", "interrupt:90", "--yes", "defaults"},
       "Success to default!", "servoctl: interrupted; restoring the factory settings was "
                              "finished first"},
      {"update", {"--sim-fault", "interrupt:130", "update", SamplePath()},
       "Success Update!", "servoctl: interrupted; the firmware update was finished first"},
  };
  for (const InterruptCase& c : cases) {
    const ServoctlRun run = Servoctl(QStringList{"--sim", "--verbose"} + c.args);
    EXPECT_EQ(run.status, -2) << c.name << ": the signal still ends it\n"
                              << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.finished)) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.trimmed().endsWith(c.said)) << c.name << ": " << run.err.toStdString();
  }
}

// batch has a handler of its own: after the write it ends the run between
// servos, with the servo written, verified and counted.
TEST_F(Interruptions, CtrlCInABatchEndsItAfterTheServo) {
  const ServoctlRun run = Servoctl({"--sim", "--sim-servos", "3", "--sim-fault", "interrupt:203",
                                    "--json", "batch", "servo.svo"});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("\"servos\": 1")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("\"verified\": 1")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("\"interrupted\": true")) << run.out.toStdString();
  EXPECT_FALSE(run.err.contains("servoctl: interrupted")) << "batch's handler takes it";
}

// The adapter is pulled and put back right after the update ends (the boot
// loader's exit, 131): the servo is waited for on the same path.
TEST_F(Interruptions, AnAdapterPluggedBackIsWaitedFor) {
  const ServoctlRun run =
      Servoctl({"--sim", "--sim-block", "servo.svo", "--sim-reset-on-update", "--sim-fault",
                "replug:131", "update", "--keep-settings", SamplePath()});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("found SIM K3 again (kind 3)")) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains("wrote the kept settings back: verified"))
      << run.out.toStdString();
  EXPECT_TRUE(QDir(dir.path()).entryList({"servo-settings-before-update-*.svo"}).isEmpty());
}

}  // namespace
