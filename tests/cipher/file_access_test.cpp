// Files the container operations cannot open, create or write, and sources
// the header cannot describe.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "cipher/txaes.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class FileAccessTest : public testing::Test {
 protected:
  const Bytes key_ = Bytes(16, 0x5C);
  TempDir dir_;
  TXAes aes_;
  fs::path existing_ = dir_ / "existing.bin";
  fs::path missing_ = dir_ / "missing.bin";
  fs::path inMissingDir_ = dir_ / "no_such_dir" / "out.bin";
  fs::path out_ = dir_ / "out.bin";
};

TEST_F(FileAccessTest, EncryptFailsWithoutSourceOrDestination) {
  WriteFileBytes(existing_, Bytes(40, 1));
  EXPECT_FALSE(aes_.AESEncFile(missing_.c_str(), out_.c_str(), key_.data()));
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_FALSE(aes_.AESEncFile(existing_.c_str(), inMissingDir_.c_str(), key_.data()));
}

TEST_F(FileAccessTest, DecryptReturnsZeroWithoutSourceOrDestination) {
  WriteFileBytes(existing_, Bytes(32, 1));
  EXPECT_EQ(aes_.AESDecFile(missing_.c_str(), out_.c_str(), key_.data()), 0);
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_EQ(aes_.AESDecFile(existing_.c_str(), inMissingDir_.c_str(), key_.data()), 0);
}

// The source is only read: a file its user may only read is encrypted like
// any other. Root passes every permission check, so a root run drops to the
// user nobody in a child first; an open for writing then fails as it would
// for the user.
TEST_F(FileAccessTest, ReadOnlySourceIsEncrypted) {
  constexpr uid_t kNobody = 65534;
  constexpr int kCannotSwitchUser = 99;
  const Bytes plain(40, 1);
  WriteFileBytes(existing_, plain);
  ASSERT_EQ(chmod(existing_.c_str(), 0444), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);  // nobody writes the container here
  const ChildOutcome child = RunInChild([&] {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      return kCannotSwitchUser;
    }
    return aes_.AESEncFile(existing_.c_str(), out_.c_str(), key_.data()) ? 1 : 0;
  });
  ASSERT_TRUE(child.finished) << child.how;
  if (child.value == kCannotSwitchUser) GTEST_SKIP() << "cannot run as the user nobody here";
  ASSERT_EQ(child.value, 1) << std::strerror(child.error);
  EXPECT_EQ(aes_.AESDecFile(out_.c_str(), (dir_ / "back.bin").c_str(), key_.data()), 1);
  EXPECT_EQ(ReadFileBytes(dir_ / "back.bin"), plain);
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

TEST_F(FileAccessTest, GetFileSizeKeepsThePosition) {
  WriteFileBytes(existing_, Bytes(100, 7));
  File file(std::fopen(existing_.c_str(), "rb"), std::fclose);
  ASSERT_TRUE(file);
  ASSERT_EQ(std::fseek(file.get(), 7, SEEK_SET), 0);
  EXPECT_EQ(TXAes::GetFileSize(file.get()), 100);
  EXPECT_EQ(std::ftell(file.get()), 7);
}

// A sparse file: 2 GiB of length without 2 GiB of disk.
TEST_F(FileAccessTest, TwoGibSourceIsRefusedWithoutAContainer) {
  constexpr std::uintmax_t kTwoGib = std::uintmax_t{1} << 31;
  { File create(std::fopen(existing_.c_str(), "wb"), std::fclose); }
  fs::resize_file(existing_, kTwoGib);

  File file(std::fopen(existing_.c_str(), "rb"), std::fclose);
  ASSERT_TRUE(file);
  EXPECT_EQ(TXAes::GetFileSize(file.get()), -1);

  EXPECT_FALSE(aes_.AESEncFile(existing_.c_str(), out_.c_str(), key_.data()));
  EXPECT_FALSE(fs::exists(out_));
}

// A pipe has no size to store; it used to give a container of length -1.
TEST_F(FileAccessTest, FifoSourceIsRefusedWithoutAContainer) {
  ASSERT_EQ(mkfifo(existing_.c_str(), 0600), 0) << std::strerror(errno);
  // The source is opened without waiting for a writer; the child bounds the
  // test should that ever block.
  const ChildOutcome child = RunInChild(
      [&] { return aes_.AESEncFile(existing_.c_str(), out_.c_str(), key_.data()) ? 1 : 0; });
  ASSERT_TRUE(child.finished) << child.how;
  EXPECT_EQ(child.value, 0);
  EXPECT_EQ(child.error, ESPIPE);
  EXPECT_FALSE(fs::exists(out_));
}

// A container that is a FIFO without a writer (a firmware file the user
// picked by mistake) must not hold the window for ever: it has no header.
TEST_F(FileAccessTest, FifoContainerIsRefusedWithoutWaitingForAWriter) {
  ASSERT_EQ(mkfifo(existing_.c_str(), 0600), 0) << std::strerror(errno);
  const ChildOutcome child = RunInChild(
      [&] { return aes_.AESDecFile(existing_.c_str(), out_.c_str(), key_.data()); });
  ASSERT_TRUE(child.finished) << child.how;
  EXPECT_EQ(child.value, -1);
}

// How the destination runs out of room.
enum class Sink {
  kDevFull,    // every write fails with ENOSPC, as on a full disk
  kSizeLimit,  // RLIMIT_FSIZE: writes fail with EFBIG after kLimit bytes
};

constexpr std::size_t kLimit = 65536;

struct WriteFailureCase {
  const char* name;
  bool decrypt;
  std::size_t plainSize;
  Sink sink;
};

void PrintTo(const WriteFailureCase& c, std::ostream* os) { *os << c.name; }

class WriteFailureTest : public FileAccessTest,
                         public testing::WithParamInterface<WriteFailureCase> {};

// Small files fail only when the close flushes the stream's buffer, large
// ones at a write call; both must be reported, with the system's reason.
TEST_P(WriteFailureTest, IsReportedWithTheReason) {
  const WriteFailureCase& c = GetParam();
  const char* devFull = "/dev/full";
  if (c.sink == Sink::kDevFull && !fs::exists(devFull)) GTEST_SKIP() << "no /dev/full here";

  std::mt19937 rng(5);
  const Bytes plain = RandomBytes(rng, c.plainSize);
  WriteFileBytes(existing_, plain);
  fs::path source = existing_;
  if (c.decrypt) {
    source = dir_ / "firmware.sfw";
    ASSERT_TRUE(aes_.AESEncFile(existing_.c_str(), source.c_str(), key_.data()));
  }
  const std::string destination = c.sink == Sink::kDevFull ? devFull : out_.string();

  const ChildOutcome child = RunInChild([&] {
    if (c.sink == Sink::kSizeLimit) {
      // Without this the kernel ends the child at the limit.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{kLimit, kLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 99;
    }
    errno = 0;
    if (c.decrypt) return aes_.AESDecFile(source.c_str(), destination.c_str(), key_.data());
    return aes_.AESEncFile(source.c_str(), destination.c_str(), key_.data()) ? 1 : 0;
  });
  ASSERT_TRUE(child.finished) << child.how;
  EXPECT_EQ(child.value, 0);
  EXPECT_EQ(child.error, c.sink == Sink::kDevFull ? ENOSPC : EFBIG)
      << std::strerror(child.error);
  if (c.sink == Sink::kSizeLimit) {
    // Left behind as far as written, for the caller to deal with.
    EXPECT_EQ(fs::file_size(out_), kLimit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailureTest,
    testing::Values(WriteFailureCase{"EncryptFullAtClose", false, 100, Sink::kDevFull},
                    WriteFailureCase{"EncryptFullAtWrite", false, 200000, Sink::kDevFull},
                    WriteFailureCase{"EncryptLimitMidFile", false, 200000, Sink::kSizeLimit},
                    WriteFailureCase{"DecryptFullAtClose", true, 100, Sink::kDevFull},
                    WriteFailureCase{"DecryptFullAtWrite", true, 200000, Sink::kDevFull},
                    WriteFailureCase{"DecryptLimitMidFile", true, 200000, Sink::kSizeLimit}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
