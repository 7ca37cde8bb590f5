// Files the container operations cannot open or create, and sizes the
// header cannot hold.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <memory>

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

}  // namespace
