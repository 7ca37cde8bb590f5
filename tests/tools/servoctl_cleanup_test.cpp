// servoctl and sfwtool on hostile firmware files: one too large for any
// servo is refused by its size before anything is read, and servoctl ended
// by a signal while it decrypts a file leaves no decrypted text behind.
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

// The firmware file is a FIFO that this test holds open without writing:
// servoctl's decryption waits in its first read, its temporary file made.
class InterruptedUpdateTest : public ::testing::TestWithParam<int> {};

TEST_P(InterruptedUpdateTest, LeavesNoDecryptedTextInTheTemporaryFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const fs::path temp = fs::path(dir.path().toStdString()) / "tmp";
  fs::create_directory(temp);
  const std::string fifo = dir.filePath("firmware.sfw").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int held = open(fifo.c_str(), O_RDWR);  // a writer that never writes
  ASSERT_GE(held, 0);

  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TMPDIR", QString::fromStdString(temp.string()));
  process.setProcessEnvironment(environment);
  process.start(SERVOCTL_PATH, {"--sim", "--yes", "update", QString::fromStdString(fifo)});
  ASSERT_TRUE(process.waitForStarted());

  bool made = false;
  for (int i = 0; i < 1000 && !made; ++i) {
    made = !fs::is_empty(temp);
    if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(made) << "servoctl made no temporary file";
  kill(static_cast<pid_t>(process.processId()), GetParam());
  const bool ended = process.waitForFinished(10000);
  close(held);
  if (!ended) {
    process.kill();
    process.waitForFinished();
  }
  ASSERT_TRUE(ended);
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);  // ended by the signal itself
  EXPECT_TRUE(fs::is_empty(temp));
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedUpdateTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                           return std::string(info.param == SIGINT ? "Interrupt" : "Terminate");
                         });

#endif

}  // namespace
