// sfwtool against inputs that are not files, disks that fill up, read-only
// file systems and missing permissions: each is refused or reported with the
// system's reason, and the output keeps every byte it had.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sfwtool_runner.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Fixed contents: plain.bin, its container fw.sfw, and an existing out.bin.
class FilesFixture {
 protected:
  explicit FilesFixture(std::size_t plainSize = 1000) : plain_(RandomBytes(rng_, plainSize)) {}

  // Call from SetUp.
  void MakeFiles() {
    WriteFileBytes(P("plain.bin"), plain_);
    ASSERT_EQ(RunSfwtool({"encrypt", P("plain.bin"), P("fw.sfw")}).status, 0);
    WriteFileBytes(P("out.bin"), kOldOut);
  }

  std::string P(const char* name) const { return (dir_ / name).string(); }

  // The input of a command: the container for decrypt, the plain file for
  // encrypt.
  std::string InputOf(const std::string& command) const {
    return command == "decrypt" ? P("fw.sfw") : P("plain.bin");
  }

  const Bytes kOldOut = FromHex("6f 6c 64");
  TempDir dir_;
  std::mt19937 rng_{77};
  Bytes plain_;
};

void ExpectOneLine(const RunResult& r, const std::string& reason) {
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
}

// --- Inputs that are not regular files: refused at once, never read. ---

enum class Feed { kFifoWithoutWriter, kFifoWithWriter, kPipeOnStdin };

struct FeedCase {
  const char* name;
  const char* command;  // encrypt and decrypt also get OUT
  Feed feed;
};

void PrintTo(const FeedCase& c, std::ostream* os) { *os << c.name; }

class NonRegularInputTest : public FilesFixture,
                            public testing::TestWithParam<FeedCase> {
 protected:
  void SetUp() override { MakeFiles(); }
};

// A tool that read such an input would wait for ever for a writer or for
// the end of the data; the runner's time limit turns that into a failure.
TEST_P(NonRegularInputTest, IsRefusedWithoutBlocking) {
  const FeedCase& c = GetParam();
  std::string input = P("fifo");
  RunOptions options;
  int writer = -1;
  switch (c.feed) {
    case Feed::kFifoWithoutWriter:
      ASSERT_EQ(mkfifo(input.c_str(), 0600), 0) << std::strerror(errno);
      break;
    case Feed::kFifoWithWriter:
      ASSERT_EQ(mkfifo(input.c_str(), 0600), 0) << std::strerror(errno);
      // Read and write: opens at once, and keeps a writer that never ends.
      writer = open(input.c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(writer, 0) << std::strerror(errno);
      ASSERT_EQ(write(writer, plain_.data(), 100), 100);
      break;
    case Feed::kPipeOnStdin:
      input = "/dev/stdin";
      options.stdinPipe = plain_;
      break;
  }
  std::vector<std::string> args = {c.command, input};
  if (std::string(c.command) != "inspect") args.push_back(P("out.bin"));
  const RunResult r = RunSfwtool(args, options);
  if (writer >= 0) close(writer);
  ASSERT_TRUE(r.finished) << r.how;
  ExpectOneLine(r, "is a FIFO or pipe, not a regular file");
  EXPECT_NE(r.err.find("cannot read input '" + input + "'"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(P("out.bin")), kOldOut);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NonRegularInputTest,
    testing::Values(FeedCase{"DecryptFifoWithoutWriter", "decrypt", Feed::kFifoWithoutWriter},
                    FeedCase{"EncryptFifoWithoutWriter", "encrypt", Feed::kFifoWithoutWriter},
                    FeedCase{"DecryptFifoWithWriter", "decrypt", Feed::kFifoWithWriter},
                    FeedCase{"EncryptFifoWithWriter", "encrypt", Feed::kFifoWithWriter},
                    FeedCase{"DecryptPipeOnStdin", "decrypt", Feed::kPipeOnStdin},
                    FeedCase{"EncryptPipeOnStdin", "encrypt", Feed::kPipeOnStdin},
                    FeedCase{"InspectFifoWithoutWriter", "inspect", Feed::kFifoWithoutWriter},
                    FeedCase{"InspectFifoWithWriter", "inspect", Feed::kFifoWithWriter},
                    FeedCase{"InspectPipeOnStdin", "inspect", Feed::kPipeOnStdin}),
    [](const auto& info) { return std::string(info.param.name); });

// --- A disk that fills up mid-file, as a file size limit. Runs anywhere. ---

struct LimitCase {
  const char* name;
  const char* command;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class FileSizeLimitTest : public FilesFixture, public testing::TestWithParam<LimitCase> {
 protected:
  FileSizeLimitTest() : FilesFixture(200000) {}
  void SetUp() override { MakeFiles(); }
};

TEST_P(FileSizeLimitTest, FailsWithTheReasonAndKeepsTheOutput) {
  const LimitCase& c = GetParam();
  const FolderSnapshot before = Snapshot(dir_.path());
  RunOptions options;
  options.fileSizeLimit = 65536;
  const RunResult r = RunSfwtool({c.command, InputOf(c.command), P("out.bin")}, options);
  ASSERT_TRUE(r.finished) << r.how;
  ExpectOneLine(r, std::strerror(EFBIG));
  EXPECT_NE(r.err.find("'" + P("out.bin") + "'"), std::string::npos) << r.err;
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSizeLimitTest,
                         testing::Values(LimitCase{"Encrypt", "encrypt"},
                                         LimitCase{"Decrypt", "decrypt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A real small file system: needs root and a system that lets us mount. ---

struct DiskCase {
  const char* name;
  const char* command;
  bool readOnly;      // mounted read-only, OUT absent
  bool fillFirst;     // no space left at all before the run
  const char* reason;
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.name; }

class SmallDiskTest : public FilesFixture, public testing::TestWithParam<DiskCase> {
 protected:
  SmallDiskTest() : FilesFixture(200000) {}

  void SetUp() override {
    MakeFiles();
    fs::create_directory(mount_);
    const DiskCase& c = GetParam();
    const unsigned long flags = c.readOnly ? MS_RDONLY : 0;
    if (mount("tmpfs", mount_.c_str(), "tmpfs", flags, "size=64k") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                   << "); the file size limit test covers a full disk";
    }
    mounted_ = true;
    if (c.readOnly) return;
    WriteFileBytes(mount_ / "out.bin", kOldOut);
    if (c.fillFirst) Fill();
  }

  void TearDown() override {
    if (mounted_) umount(mount_.c_str());
  }

  // Writes until the file system refuses more.
  void Fill() {
    const int fd = open((mount_ / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const Bytes chunk(1024, 0);
    while (write(fd, chunk.data(), chunk.size()) > 0) {
    }
    close(fd);
  }

  fs::path mount_ = dir_ / "disk";
  bool mounted_ = false;
};

TEST_P(SmallDiskTest, FailsWithTheReasonAndKeepsTheOutput) {
  const DiskCase& c = GetParam();
  const std::string out = (mount_ / "out.bin").string();
  const FolderSnapshot before = Snapshot(mount_);
  const RunResult r = RunSfwtool({c.command, InputOf(c.command), out});
  ASSERT_TRUE(r.finished) << r.how;
  ExpectOneLine(r, c.reason);
  EXPECT_NE(r.err.find("'" + out + "'"), std::string::npos) << r.err;
  EXPECT_EQ(Snapshot(mount_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallDiskTest,
    testing::Values(
        DiskCase{"EncryptTooLarge", "encrypt", false, false, "No space left on device"},
        DiskCase{"DecryptTooLarge", "decrypt", false, false, "No space left on device"},
        DiskCase{"DecryptWithNoSpaceAtAll", "decrypt", false, true, "No space left on device"},
        DiskCase{"EncryptOnReadOnly", "encrypt", true, false, "Read-only file system"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Missing permissions, with the system's reason. ---

struct PermissionCase {
  const char* name;
  const char* command;
  const char* input;      // a file of the fixture
  mode_t inputMode;
  bool outputInLockedFolder;
  const char* reason;
};

void PrintTo(const PermissionCase& c, std::ostream* os) { *os << c.name; }

class PermissionFixture : public FilesFixture, public testing::Test {
 protected:
  void SetUp() override {
    MakeFiles();
    // Root passes every permission check, so root runs the tool as nobody,
    // who must be able to reach the files.
    asNobody_ = geteuid() == 0;
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    fs::create_directory(dir_ / "locked");
    WriteFileBytes(dir_ / "locked" / "out.bin", kOldOut);
    ASSERT_EQ(chmod((dir_ / "locked").c_str(), 0555), 0);
  }

  // Lets the temporary folder be removed where the tests do not run as root.
  void TearDown() override { chmod((dir_ / "locked").c_str(), 0755); }

  bool asNobody_ = false;
};

class PermissionTest : public PermissionFixture,
                       public testing::WithParamInterface<PermissionCase> {};

// The tool's output goes to a folder of the user it runs as.
class ReadOnlyInputTest : public PermissionFixture {
 protected:
  void SetUp() override {
    PermissionFixture::SetUp();
    fs::create_directory(dir_ / "mine");
    ASSERT_EQ(chmod((dir_ / "mine").c_str(), 0777), 0);
  }
};

TEST_P(PermissionTest, IsRefusedWithTheReason) {
  const PermissionCase& c = GetParam();
  ASSERT_EQ(chmod(P(c.input).c_str(), c.inputMode), 0);
  const std::string out = c.outputInLockedFolder ? (dir_ / "locked" / "out.bin").string()
                                                 : P("out.bin");
  const FolderSnapshot before = Snapshot(dir_.path());
  RunOptions options;
  options.asNobody = asNobody_;
  std::vector<std::string> args = {c.command, P(c.input)};
  if (std::string(c.command) != "inspect") args.push_back(out);
  const RunResult r = RunSfwtool(args, options);
  if (r.couldNotRunAsNobody) {
    GTEST_SKIP() << "running as root, and cannot run the tool as the user nobody here; "
                    "permissions are not checked";
  }
  ASSERT_TRUE(r.finished) << r.how;
  ExpectOneLine(r, c.reason);
  EXPECT_NE(r.err.find(std::strerror(EACCES)), std::string::npos) << r.err;
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    testing::Values(
        PermissionCase{"UnreadableInput", "decrypt", "fw.sfw", 0, false, "cannot read input"},
        PermissionCase{"UnreadableInputOfEncrypt", "encrypt", "plain.bin", 0, false,
                       "cannot read input"},
        PermissionCase{"UnreadableInputOfInspect", "inspect", "fw.sfw", 0, false,
                       "cannot read input"},
        PermissionCase{"OutputFolderNotWritable", "decrypt", "fw.sfw", 0644, true,
                       "cannot create a temporary file beside output"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the user may only read is read like any other: nothing opens it
// for writing.
TEST_F(ReadOnlyInputTest, IsEncryptedAndPacked) {
  ASSERT_EQ(chmod(P("plain.bin").c_str(), 0444), 0);
  for (const char* command : {"encrypt", "pack"}) {
    SCOPED_TRACE(command);
    const std::string out = (dir_ / "mine" / "out.sfw").string();
    RunOptions options;
    options.asNobody = asNobody_;
    const RunResult r = RunSfwtool({command, P("plain.bin"), out}, options);
    if (r.couldNotRunAsNobody) {
      GTEST_SKIP() << "running as root, and cannot run the tool as the user nobody here; "
                      "permissions are not checked";
    }
    ASSERT_TRUE(r.finished) << r.how;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(RunSfwtool({"decrypt", out, P("back.bin")}).status, 0);
    EXPECT_EQ(ReadFileBytes(P("back.bin")), plain_);
    fs::remove(out);
  }
}

}  // namespace
