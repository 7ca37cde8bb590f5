// The adapter lock on its own: one holder per device path, in this process
// and across processes (also of other users and other runtime folders, for a
// device node), let go on release and when its holder dies; and the folder
// that holds the locks of paths that name no file is this user's own.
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

// Device nodes are stand-ins: files anyone may read, in a folder anyone may
// enter, as /dev/hidraw* are for the users the udev rule lets in.
class AdapterLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(chmod(folder.path.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(nodes.c_str(), 0755), 0);
    for (const std::string& node : {adapter, otherAdapter}) {
      const int fd = open(node.c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0) << node;
      close(fd);
    }
  }
  TempFolder folder;
  const std::string nodes = folder.path + "/dev";
  const std::string adapter = nodes + "/hidraw3";
  const std::string otherAdapter = nodes + "/hidraw4";
  // hidapi's libusb backend names devices by bus and port: no file to lock.
  const std::string usbAdapter = "1-2:1.0";
  const std::string otherUsbAdapter = "1-3:1.0";
};

TEST_F(AdapterLockTest, OneHolderPerDevicePath) {
  for (const auto& [path, other] : {std::pair(adapter, otherAdapter),
                                    std::pair(usbAdapter, otherUsbAdapter)}) {
    AdapterLock first(folder.path);
    ASSERT_EQ(first.Take(path), AdapterLock::Result::Taken) << first.Error();
    EXPECT_TRUE(first.Held());

    AdapterLock second(folder.path);
    EXPECT_EQ(second.Take(path), AdapterLock::Result::HeldElsewhere) << path;
    EXPECT_FALSE(second.Held());
    EXPECT_EQ(second.Take(other), AdapterLock::Result::Taken) << "another adapter is free";
  }
}

TEST_F(AdapterLockTest, WhatLocksAPath) {
  EXPECT_TRUE(AdapterLock::LocksTheNode("/dev/hidraw3"));
  EXPECT_FALSE(AdapterLock::LocksTheNode(usbAdapter));
  EXPECT_FALSE(AdapterLock::LocksTheNode(""));
  AdapterLock lock(folder.path);
  EXPECT_EQ(lock.Take(nodes + "/hidraw9"), AdapterLock::Result::NodeUnreadable);
  EXPECT_NE(lock.Error().find("hidraw9"), std::string::npos) << lock.Error();
  EXPECT_FALSE(lock.Held());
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
  ASSERT_EQ(lock.Take(usbAdapter), AdapterLock::Result::Taken) << lock.Error();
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
  EXPECT_EQ(lock.Take(usbAdapter), AdapterLock::Result::Failed);
  EXPECT_FALSE(lock.Held());
  EXPECT_NE(lock.Error().find(locks), std::string::npos) << lock.Error();
  // A device node does not depend on the folder.
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::Taken) << lock.Error();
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
  EXPECT_EQ(lock.Take(usbAdapter), AdapterLock::Result::Failed);
  EXPECT_NE(lock.Error().find("the lock folder " + locks + " belongs to another user"),
            std::string::npos)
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
  OtherProgram(const std::string& folder, const std::string& path, bool asNobody = false) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {ADAPTER_LOCK_HOLDER, folder.c_str(), path.c_str(),
                          asNobody ? "--as-nobody" : nullptr, nullptr};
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
  EXPECT_EQ(lock.Take(otherAdapter), AdapterLock::Result::Taken);
  other.Kill();
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::Taken) << "the system let the lock go";
}

TEST_F(AdapterLockTest, AnotherProcessFindsTheAdapterHeld) {
  AdapterLock lock(folder.path);
  ASSERT_EQ(lock.Take(adapter), AdapterLock::Result::Taken);
  OtherProgram other(folder.path, adapter);
  EXPECT_EQ(other.Said(), "busy");
}

// The node itself is locked, so programs that would pick different folders
// still keep off each other's adapter: sudo beside the user's window (root's
// runtime folder), a terminal without XDG_RUNTIME_DIR, another user switched
// in at the seat.
struct NodeCase {
  const char* name;
  bool otherFolder;  // the other program's lock folder is not ours
  bool asNobody;     // it runs as another user
};

void PrintTo(const NodeCase& c, std::ostream* out) { *out << c.name; }

class NodeLock : public AdapterLockTest, public ::testing::WithParamInterface<NodeCase> {};

TEST_P(NodeLock, BindsEveryProgramThatCanOpenTheAdapter) {
  const NodeCase& c = GetParam();
  if (c.asNobody && geteuid() != 0) GTEST_SKIP() << "only root may run a program as nobody";
  const std::string theirs = folder.path + "/their-runtime-folder";
  OtherProgram other(c.otherFolder ? theirs : folder.path, adapter, c.asNobody);
  ASSERT_EQ(other.Said(), "held");
  AdapterLock lock(folder.path + "/our-runtime-folder");
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::HeldElsewhere);
  EXPECT_EQ(lock.Take(otherAdapter), AdapterLock::Result::Taken) << lock.Error();
  other.Kill();
  EXPECT_EQ(lock.Take(adapter), AdapterLock::Result::Taken) << "the system let the lock go";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, NodeLock,
    ::testing::Values(NodeCase{"AnotherRuntimeFolder", true, false},
                      NodeCase{"AnotherUser", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
