// servoctl and sfwtool on hostile firmware files: one too large for any
// servo is refused by its size before anything is read, and servoctl ended
// by a signal during an update leaves no decrypted text behind.
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#endif

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;
  QString err;
};

ToolRun RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  ToolRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

class HugeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("huge.sfw");
    { std::ofstream create(path.toStdString(), std::ios::binary); }
    fs::resize_file(path.toStdString(), kSize);  // sparse: no room taken
  }
  static constexpr std::uintmax_t kSize = 48u << 20;
  QTemporaryDir dir;
  QString path;
};

TEST_F(HugeFileTest, ServoctlUpdateNamesTheSizeAndFails) {
  const ToolRun run = RunTool(SERVOCTL_PATH, {"--sim", "--yes", "update", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("50331648 bytes")) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("at most 1048576 bytes")) << run.err.toStdString();
}

TEST_F(HugeFileTest, SfwtoolInspectNamesTheSizeAndFails) {
  const ToolRun run = RunTool(SFWTOOL_PATH, {"inspect", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.contains("50331648 bytes")) << run.err.toStdString();
}

#if !defined(_WIN32)

// The signal comes as the servo's boot loader is first asked for (command
// 128), before the firmware is decrypted: servoctl holds it while the servo
// is in its boot loader, so the update runs to its end, the decrypted text
// is removed with it, and only then does the signal end servoctl.
class InterruptedUpdateTest : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedUpdateTest, LeavesNoDecryptedTextInTheTemporaryFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path temp = fs::path(dir.path().toStdString()) / "tmp";
  fs::create_directory(temp);

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TMPDIR", QString::fromStdString(temp.string()));
  process.setProcessEnvironment(environment);
  const QString signal = GetParam() == SIGINT ? "interrupt:128" : "terminate:128";
  process.start(SERVOCTL_PATH, {"--sim", "--sim-fault", signal, "--verbose", "update",
                                QFileInfo(SAMPLE_SFW_PATH).absoluteFilePath()});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);  // ended by the signal itself
  const QString err = QString::fromUtf8(process.readAllStandardError());
  EXPECT_TRUE(err.contains("Success Update!")) << err.toStdString();
  EXPECT_TRUE(err.contains("servoctl: interrupted; the firmware update was finished first"))
      << err.toStdString();
  EXPECT_TRUE(fs::is_empty(temp));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedUpdateTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });

#endif

}  // namespace
