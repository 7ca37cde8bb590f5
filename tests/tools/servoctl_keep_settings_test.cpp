// servoctl update --keep-settings on the simulator: the settings are saved
// in the current folder before the update and written back after it, and
// the file stays, named, whenever they could not be.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "servoctl_runner.h"

namespace {

// SetUp reads the simulated servo into servo.svo, then sets angle and damping to values of its own
// and keeps those bytes in own. This lets a servo that was reset to its factory block be told
// apart from one whose settings were written back. Every run happens in the temporary folder,
// where the kept file appears.
class KeepSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // A block of our own, so that a servo reset to its factory block shows.
    ServoctlRun made = Servoctl({"--sim", "read", "servo.svo"});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    made = Servoctl({"set", "--kind", "3", "servo.svo", "angle=50", "damping=400"});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    own = ReadBytes(dir.filePath("servo.svo"));
  }

  // servoctl in the test's folder, where --keep-settings leaves its file.
  ServoctlRun Servoctl(const QStringList& args) { return RunServoctl(args, {}, dir.path()); }

  // The simulated servo starts from servo.svo (--sim-block). The case's simulator options come
  // next, then the update with --keep-settings on the sample firmware.
  ServoctlRun Update(const QStringList& sim) {
    return Servoctl(QStringList{"--sim", "--sim-block", "servo.svo"} + sim +
                    QStringList{"update", "--keep-settings", SamplePath()});
  }

  // Only files in the folder that match the kept-file pattern are listed. An empty list means the
  // file was removed or was never made.
  QStringList Kept() const {
    return QDir(dir.path()).entryList({"servo-settings-before-update-*.svo"}, QDir::Files);
  }

  QTemporaryDir dir;
  QByteArray own;
};

struct Restored {
  const char* name;
  QStringList sim;
  const char* changed;
};

// With the reset, the update changes 2 settings, as many as SetUp changed. Without it, none
// change, yet the settings are still written back and the file is still removed.
TEST_F(KeepSettings, WritesTheSettingsBackAndRemovesTheFile) {
  const Restored cases[] = {
      {"servo reset by the update", {"--sim-reset-on-update"}, "the update changed 2 settings\n"},
      {"servo kept its settings", {}, "the update changed 0 settings\n"},
  };
  for (const Restored& c : cases) {
    const ServoctlRun run = Update(c.sim);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err.toStdString();
    // Each step must appear somewhere in stdout; their order is not checked.
    for (const char* step :
         {"saved the settings of SIM K3 (kind 3) in ", "firmware updated from ",
          "waiting for the servo to be found again\n", "found SIM K3 again (kind 3)\n", c.changed,
          "wrote the kept settings back: verified\n", "removed "})
      EXPECT_TRUE(run.out.contains(step)) << c.name << ": " << step << "\n"
                                          << run.out.toStdString();
    EXPECT_TRUE(Kept().isEmpty()) << c.name;
  }
}

struct Left {
  const char* name;
  QStringList sim;
  const char* err;
  bool updated;
};

// Neither case writes the settings back. updated says whether the firmware got as far as being
// updated, which happens in the kind-change case but not when the update itself fails.
TEST_F(KeepSettings, LeavesTheSettingsInTheFileItNames) {
  const Left cases[] = {
      {"servo back as another kind",
       {"--sim-kind-after-update", "4"},
       "the servo came back as a kind-4 servo, not kind 3: its settings were not written back; "
       "the servo's settings are kept in ",
       true},
      {"update failing",
       {"--sim-fault", "bad-status:130"},
       "; the settings were not written back; the servo's settings are kept in ",
       false},
  };
  for (const Left& c : cases) {
    const ServoctlRun run = Update(c.sim);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(run.err.contains(c.err)) << c.name << ": " << run.err.toStdString();
    EXPECT_EQ(run.out.contains("firmware updated"), c.updated) << c.name;
    EXPECT_FALSE(run.out.contains("wrote")) << c.name;
    const QStringList kept = Kept();
    // Exactly one kept file is expected: its path must end stderr and its bytes must equal own. It
    // is then removed so that the next case's count starts from zero.
    ASSERT_EQ(kept.size(), 1) << c.name;
    const QString path = dir.filePath(kept[0]);
    EXPECT_TRUE(run.err.trimmed().endsWith(path)) << c.name << ": " << run.err.toStdString();
    EXPECT_EQ(ReadBytes(path), own) << c.name;
    QFile::remove(path);
  }
}

// A kind-2 servo is refused before any update and before any file is kept. --keep-settings given
// to show is a usage error (exit 2).
TEST_F(KeepSettings, RefusesAServoWithoutSettingsBeforeTheUpdate) {
  const ServoctlRun run =
      Servoctl({"--sim", "--sim-kind", "2", "update", "--keep-settings", SamplePath()});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("a servo of kind 2 has no settings to keep"))
      << run.err.toStdString();
  EXPECT_FALSE(run.out.contains("firmware updated"));
  EXPECT_TRUE(Kept().isEmpty());
  EXPECT_EQ(Servoctl({"--keep-settings", "show", "servo.svo"}).status, 2);
}

}  // namespace
