// The file container: round trips checked against OpenSSL, and what the
// reader makes of damaged or foreign containers.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "cipher/txaes.h"
#include "openssl_oracle.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

class ContainerFixture {
 protected:
  ContainerFixture() : key_(RandomBytes(rng_, 32)) {}

  Bytes Key(int keyLen) const { return Bytes(key_.begin(), key_.begin() + keyLen); }

  // Writes plain to a file and returns its container.
  Bytes Encrypt(const Bytes& plain, int keyLen) {
    WriteFileBytes(plainPath_, plain);
    aes_.SetKeyLen(keyLen);
    EXPECT_TRUE(aes_.AESEncFile(plainPath_.c_str(), containerPath_.c_str(), key_.data()));
    return ReadFileBytes(containerPath_);
  }

  std::mt19937 rng_{1197};
  TempDir dir_;
  TXAes aes_;
  Bytes key_;  // 32 random bytes; shorter keys are its prefix
  fs::path plainPath_ = dir_ / "plain.bin";
  fs::path containerPath_ = dir_ / "firmware.sfw";
  fs::path outPath_ = dir_ / "out.bin";
};

struct RoundTripCase {
  const char* name;
  int keyLen;
  std::size_t size;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class ContainerRoundTripTest : public ContainerFixture,
                               public testing::TestWithParam<RoundTripCase> {};

// The format is checked with OpenSSL as well as by reading it back, so writer
// and reader cannot agree on a mistake.
TEST_P(ContainerRoundTripTest, WritesTheFormatAndReadsItBack) {
  const RoundTripCase& c = GetParam();
  const Bytes plain = RandomBytes(rng_, c.size);
  const Bytes container = Encrypt(plain, c.keyLen);
  const std::size_t blocks = (c.size + 15) / 16;
  ASSERT_EQ(container.size(), 16 + 16 * blocks);

  const Bytes key = Key(c.keyLen);
  const Bytes header = OpensslEcb(false, key, Bytes(container.begin(), container.begin() + 16));
  const auto n = static_cast<std::uint32_t>(c.size);
  const Bytes expectedHeader = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                static_cast<std::uint8_t>(n >> 16),
                                static_cast<std::uint8_t>(n >> 24)};
  EXPECT_EQ(Bytes(header.begin(), header.begin() + 4), expectedHeader);
  EXPECT_EQ(Bytes(header.begin() + 4, header.end()), Bytes(12, TXAes::kFillerByte));

  Bytes zeroFilled = plain;
  zeroFilled.resize(16 * blocks, 0);
  const Bytes iv(TXAes::kContainerIv.begin(), TXAes::kContainerIv.end());
  EXPECT_EQ(OpensslCbc(false, key, iv, Bytes(container.begin() + 16, container.end())),
            zeroFilled);

  EXPECT_EQ(aes_.AESDecFile(containerPath_.c_str(), outPath_.c_str(), key_.data()), 1);
  EXPECT_EQ(ReadFileBytes(outPath_), plain);
}

const RoundTripCase kRoundTrips[] = {
    {"Empty", 16, 0},
    {"OneByte", 16, 1},
    {"OneShortOfABlock", 16, 15},
    {"OneBlock", 16, 16},
    {"OneOverABlock", 16, 17},
    {"FewThousandBytes", 16, 4099},
    {"Key24", 24, 1000},
    {"Key32", 32, 1000},
};

INSTANTIATE_TEST_SUITE_P(Sizes, ContainerRoundTripTest, testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
  const char* name;
  std::size_t plainSize;
  int writeKeyLen;
  int readKeyLen;
  bool wrongKey;
  void (*damage)(Bytes& container);  // nullptr: container as written
  int expected;
  std::size_t expectedOut;  // the destination then holds this prefix of the plain file
};

void AppendTwoBlocks(Bytes& c) { c.insert(c.end(), 32, 0x77); }
void KeepTenBytes(Bytes& c) { c.resize(10); }
void DropLastByte(Bytes& c) { c.pop_back(); }
void DropLastBlock(Bytes& c) { c.resize(c.size() - 16); }
void DropTwoBlocks(Bytes& c) { c.resize(c.size() - 32); }

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ContainerReadTest : public ContainerFixture, public testing::TestWithParam<ReadCase> {};

// A failed read leaves its destination behind; callers read it, so what it
// holds is part of the contract.
TEST_P(ContainerReadTest, ResultAndDestination) {
  const ReadCase& c = GetParam();
  const Bytes plain = RandomBytes(rng_, c.plainSize);
  Bytes container = Encrypt(plain, c.writeKeyLen);
  if (c.damage != nullptr) {
    c.damage(container);
    WriteFileBytes(containerPath_, container);
  }
  Bytes readKey = key_;
  if (c.wrongKey) readKey[3] ^= 0x01;

  aes_.SetKeyLen(c.readKeyLen);
  EXPECT_EQ(aes_.AESDecFile(containerPath_.c_str(), outPath_.c_str(), readKey.data()), c.expected);
  ASSERT_TRUE(fs::exists(outPath_));
  EXPECT_EQ(ReadFileBytes(outPath_), Bytes(plain.begin(), plain.begin() + c.expectedOut));
}

const ReadCase kReads[] = {
    {"ExtraBlocksAfterDataAreIgnored", 100, 16, 16, false, AppendTwoBlocks, 1, 100},
    {"WrongKey", 100, 16, 16, true, nullptr, -1, 0},
    {"ShorterThanAHeader", 100, 16, 16, false, KeepTenBytes, -1, 0},
    {"SizeNotAMultipleOf16", 100, 16, 16, false, DropLastByte, -2, 0},
    // 100 bytes stored, 96 in the file (header included).
    {"SmallerThanStoredLength", 100, 16, 16, false, DropTwoBlocks, -2, 0},
    // The file is as long as the stored length, but that counts the header:
    // the last data block is missing.
    {"CutShort", 64, 16, 16, false, DropLastBlock, -3, 48},
    {"CutShortInThePartialBlock", 60, 16, 16, false, DropLastBlock, -3, 48},
    {"WrittenUnder24ReadUnder16", 100, 24, 16, false, nullptr, -1, 0},
    {"WrittenUnder16ReadUnder32", 100, 16, 32, false, nullptr, -1, 0},
    {"WrittenUnder32ReadUnder24", 100, 32, 24, false, nullptr, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Damage, ContainerReadTest, testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

struct StoredLengthCase {
  const char* name;
  std::int32_t storedLength;
  std::size_t dataBlocks;  // behind the header
};

void PrintTo(const StoredLengthCase& c, std::ostream* os) { *os << c.name; }

class StoredLengthTest : public ContainerFixture,
                         public testing::TestWithParam<StoredLengthCase> {};

// A header that passes the filler check but stores a negative length used to
// decrypt to an empty file reported as done.
TEST_P(StoredLengthTest, NegativeLengthIsRefusedAsADamagedHeader) {
  const StoredLengthCase& c = GetParam();
  aes_.SetKeyLen(16);
  std::uint8_t header[16];
  const auto n = static_cast<std::uint32_t>(c.storedLength);
  for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(n >> (8 * i));
  std::memset(header + 4, TXAes::kFillerByte, 12);
  Bytes container(16 + 16 * c.dataBlocks, 0x3C);
  ASSERT_TRUE(aes_.AESEncBlk(header, container.data(), key_.data()));
  WriteFileBytes(containerPath_, container);

  EXPECT_EQ(aes_.AESDecFile(containerPath_.c_str(), outPath_.c_str(), key_.data()), -1);
  EXPECT_EQ(ReadFileBytes(outPath_), Bytes{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoredLengthTest,
    testing::Values(StoredLengthCase{"MinusOneHeaderOnly", -1, 0},
                    StoredLengthCase{"MinusOneWithData", -1, 3},
                    StoredLengthCase{"Int32Min", std::numeric_limits<std::int32_t>::min(), 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
