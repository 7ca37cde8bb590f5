// The decrypted firmware's temporary file when the program ends while it
// lives: by a signal that ends it, by exit(), and with a signal the program
// handles itself. Each case runs in a child process of its own.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "firmware/private_temp_file.h"
#include "temp_file_folder.h"

namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t g_handled = 0;
void OwnHandler(int) { g_handled = 1; }

// The child makes a temporary file, tells its path through the pipe and
// waits for the parent's signal; how it goes on is the case's.
enum class Child { WaitForSignal, CallExit, OwnHandlerThenReport };

struct ChildRun {
  std::string path;
  int status = 0;
};

ChildRun RunChild(Child kind, int signal) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeEnds[0]);
    if (kind == Child::OwnHandlerThenReport) ::signal(signal, OwnHandler);
    auto temp = PrivateTempFile::Create();
    if (!temp) _exit(90);
    const std::string line = temp->Path() + "\n";
    if (write(pipeEnds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) _exit(91);
    if (kind == Child::CallExit) std::exit(0);  // no destructor runs
    while (!g_handled) pause();
    // Handled by the program's own handler: the file is still there until
    // its owner lets it go.
    const bool keptWhileHandled = fs::exists(temp->Path());
    temp.reset();
    _exit(keptWhileHandled ? 0 : 92);
  }
  close(pipeEnds[1]);
  ChildRun run;
  char c;
  while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') run.path += c;
  close(pipeEnds[0]);
  if (kind != Child::CallExit) kill(pid, signal);
  waitpid(pid, &run.status, 0);
  return run;
}

class TempFileCleanupTest : public ::testing::TestWithParam<int> {
 protected:
  OwnTempFolder folder;
  const fs::path& temp = folder.path;
};

TEST_P(TempFileCleanupTest, AnEndingSignalRemovesTheFileAndStillEndsTheProgram) {
  const ChildRun run = RunChild(Child::WaitForSignal, GetParam());
  ASSERT_FALSE(run.path.empty());
  EXPECT_EQ(fs::path(run.path).parent_path(), temp);
  ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status;
  EXPECT_EQ(WTERMSIG(run.status), GetParam());
  EXPECT_FALSE(fs::exists(run.path));
  EXPECT_TRUE(fs::is_empty(temp));
}

TEST_P(TempFileCleanupTest, AProgramsOwnHandlerRunsAndTheFileGoesWithItsOwner) {
  const ChildRun run = RunChild(Child::OwnHandlerThenReport, GetParam());
  ASSERT_FALSE(run.path.empty());
  ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_TRUE(fs::is_empty(temp));
}

INSTANTIATE_TEST_SUITE_P(Signals, TempFileCleanupTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                           switch (info.param) {
                             case SIGINT: return std::string("Interrupt");
                             case SIGTERM: return std::string("Terminate");
                             default: return std::string("HangUp");
                           }
                         });

TEST(TempFileCleanup, ExitWithTheFileAliveRemovesIt) {
  const OwnTempFolder folder;
  const fs::path& temp = folder.path;
  const ChildRun run = RunChild(Child::CallExit, 0);
  ASSERT_FALSE(run.path.empty());
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_FALSE(fs::exists(run.path));
  EXPECT_TRUE(fs::is_empty(temp));
}

// Once the last file is gone, the signals are the program's again.
TEST(TempFileCleanup, TheSignalsAreGivenBackWhenTheLastFileGoes) {
  struct sigaction before {};
  sigaction(SIGTERM, nullptr, &before);
  {
    const auto a = PrivateTempFile::Create();
    const auto b = PrivateTempFile::Create();
    ASSERT_TRUE(a && b);
    struct sigaction during {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace

#endif
