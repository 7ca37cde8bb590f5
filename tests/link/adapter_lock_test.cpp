// The adapter lock on its own: one holder per device path, in this process
// and across processes, let go on release and when its holder dies; and the
// folder it lives in is this user's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "link/adapter_lock.h"

extern char** environ;

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") +
                          "/adapter-lock-test-XXXXXX";
    path = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempFolder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string path;
};

class AdapterLockTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path.empty()); }
  TempFolder folder;
  const std::string adapter = "/dev/hidraw3";
};

TEST_F(AdapterLockTest, OneHolderPerDevicePath) {
  AdapterLock first(folder.path);
  ASSERT_EQ(first.Take(adapter), AdapterLock::Result::Taken) << first.Error();
  EXPECT_TRUE(first.Held());

  AdapterLock second(folder.path);
  EXPECT_EQ(second.Take(adapter), AdapterLock::Result::HeldElsewhere);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.Take("/dev/hidraw4"), AdapterLock::Result::Taken) << "another adapter is free";
}

TEST_F(AdapterLockTest, ReleasedOnReleaseAndWithItsHolder) {
  AdapterLock other(folder.path);
  {
    AdapterLock lock(folder.path);
    ASSERT_EQ(lock.Take(adapter), AdapterLock::Result::Taken);
    lock.Release();
    EXPECT_FALSE(lock.Held());
    ASSERT_EQ(other.Take(adapter), AdapterLock::Result::Taken);
    other.Release();
    ASSERT_EQ(lock.Take(adapter), AdapterLock::Result::Taken);
  }
  EXPECT_EQ(other.Take(adapter), AdapterLock::Result::Taken) << "the destroyed lock let go";
}

TEST_F(AdapterLockTest, NamesTellPathsApartAndStayInTheFolder) {
  const std::string a = AdapterLock::LockName("/dev/hidraw3");
  EXPECT_EQ(a, AdapterLock::LockName("/dev/hidraw3"));
  EXPECT_NE(a, AdapterLock::LockName("/dev/hidraw4"));
  // Paths that sanitise alike still get their own lock.
  EXPECT_NE(AdapterLock::LockName("1-2:1.0"), AdapterLock::LockName("1-2_1.0"));
  EXPECT_NE(a.find("_dev_hidraw3"), std::string::npos) << a;
  for (const std::string& path : {std::string("../../etc/passwd"), std::string("1-2:1.0"), std::string(500, '/')}) {
    const std::string name = AdapterLock::LockName(path);
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_LT(name.size(), 128u) << name;
  }
}

TEST_F(AdapterLockTest, AMissingFolderIsMadePrivate) {
  const std::string sub = folder.path + "/locks";
  AdapterLock lock(sub);
  ASSERT_EQ(lock.Take(adapter), AdapterLock::Result::Taken) << lock.Error();
  struct stat info {};
  ASSERT_EQ(stat(sub.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

struct FolderCase {
  const char* name;
  void (*arrange)(const std::string& base, const std::string& folder);
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class UnsafeFolder : public AdapterLockTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(UnsafeFolder, IsRefusedAndSaysWhich) {
  const std::string locks = folder.path + "/locks";
  GetParam().arrange(folder.path, locks);
  AdapterLock lock(locks);
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::Failed);
  EXPECT_FALSE(lock.Held());
  EXPECT_NE(lock.Error().find(locks), std::string::npos) << lock.Error();
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnsafeFolder,
    ::testing::Values(
        FolderCase{"SymbolicLink",
                   [](const std::string& base, const std::string& locks) {
                     ASSERT_EQ(mkdir((base + "/elsewhere").c_str(), 0700), 0);
                     ASSERT_EQ(symlink((base + "/elsewhere").c_str(), locks.c_str()), 0);
                   }},
        FolderCase{"WritableByOthers",
                   [](const std::string&, const std::string& locks) {
                     ASSERT_EQ(mkdir(locks.c_str(), 0700), 0);
                     ASSERT_EQ(chmod(locks.c_str(), 0777), 0);
                   }},
        FolderCase{"AFileInItsPlace",
                   [](const std::string&, const std::string& locks) {
                     const int fd = open(locks.c_str(), O_CREAT | O_WRONLY, 0600);
                     ASSERT_GE(fd, 0);
                     close(fd);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdapterLockTest, AFolderOfAnotherUserIsRefused) {
  const std::string locks = folder.path + "/locks";
  ASSERT_EQ(mkdir(locks.c_str(), 0700), 0);
  if (chown(locks.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "only root may give a folder away";
  AdapterLock lock(locks);
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::Failed);
  EXPECT_NE(lock.Error().find("not a private folder of this user"), std::string::npos)
      << lock.Error();
}

// Every program of the user must pick the same folder, and only one of its
// own.
class DefaultFolder : public AdapterLockTest {
 protected:
  void SetUp() override {
    AdapterLockTest::SetUp();
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("TMPDIR");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  // What is left when the session names no runtime folder of ours.
  static std::string Fallback(const std::string& temp) {
    const std::string uid = std::to_string(geteuid());
    struct stat info {};
    const std::string systemd = "/run/user/" + uid;
    if (stat(systemd.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid())
      return systemd + "/servo-programmer";
    return temp + "/servo-programmer-" + uid;
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(DefaultFolder, TheSessionsRuntimeFolder) {
  setenv("XDG_RUNTIME_DIR", folder.path.c_str(), 1);
  EXPECT_EQ(AdapterLock::DefaultFolder(), folder.path + "/servo-programmer");
}

TEST_F(DefaultFolder, ElseTheUsersOwnOrAPrivateOneInTheTemporaryFolder) {
  setenv("XDG_RUNTIME_DIR", "relative/is/ignored", 1);
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(AdapterLock::DefaultFolder(), Fallback("/var/tmp"));
  setenv("XDG_RUNTIME_DIR", (folder.path + "/missing").c_str(), 1);
  unsetenv("TMPDIR");
  EXPECT_EQ(AdapterLock::DefaultFolder(), Fallback("/tmp"));
}

TEST_F(DefaultFolder, NotARuntimeFolderOfAnotherUser) {
  // sudo -E keeps the user's XDG_RUNTIME_DIR for root.
  const std::string theirs = folder.path + "/theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  if (chown(theirs.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "only root may give a folder away";
  setenv("XDG_RUNTIME_DIR", theirs.c_str(), 1);
  EXPECT_EQ(AdapterLock::DefaultFolder(), Fallback("/tmp"));
}

// Another program holds the lock: a real process, killed without a chance
// to clean up, as a crash or `kill -9` would end it.
class OtherProgram {
 public:
  OtherProgram(const std::string& folder, const std::string& path) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {ADAPTER_LOCK_HOLDER, folder.c_str(), path.c_str(), nullptr};
    if (posix_spawn(&pid_, ADAPTER_LOCK_HOLDER, &actions, nullptr, const_cast<char**>(argv),
                    environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') said_.push_back(c);
    close(out[0]);
  }
  ~OtherProgram() { Kill(); }
  const std::string& Said() const { return said_; }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string said_;
};

TEST_F(AdapterLockTest, AnotherProcessHoldsTheAdapterUntilItDies) {
  OtherProgram other(folder.path, adapter);
  ASSERT_EQ(other.Said(), "held");
  AdapterLock lock(folder.path);
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::HeldElsewhere);
  EXPECT_EQ(lock.Take("/dev/hidraw4"), AdapterLock::Result::Taken);
  other.Kill();
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::Taken) << "the system let the lock go";
}

TEST_F(AdapterLockTest, AnotherProcessFindsTheAdapterHeld) {
  AdapterLock lock(folder.path);
  ASSERT_EQ(lock.Take(adapter), AdapterLock::Result::Taken);
  OtherProgram other(folder.path, adapter);
  EXPECT_EQ(other.Said(), "busy");
}

}  // namespace
