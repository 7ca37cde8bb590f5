// CBC buffers against OpenSSL on random keys, IVs and lengths.

#include <gtest/gtest.h>

#include <string>

#include "cipher/txaes.h"
#include "openssl_oracle.h"
#include "test_support.h"

namespace {

// Each test runs this many random trials per key length.
constexpr int kTrials = 40;

class OpensslOracleTest : public testing::TestWithParam<int> {
 protected:
  // Seeding with the key length gives each of the three instantiations its own repeatable
  // sequence; the cipher gets the same length as the keys drawn below.
  OpensslOracleTest() : rng_(static_cast<unsigned>(GetParam())) {
    aes_.SetKeyLen(GetParam());
  }

  // Up to 4 KiB in whole blocks, so chains of every short length occur too.
  Bytes RandomMessage() {
    // 1 to 256 blocks is 16 to 4096 bytes, so a message is never empty.
    std::uniform_int_distribution<int> blocks(1, 256);
    return RandomBytes(rng_, 16 * static_cast<std::size_t>(blocks(rng_)));
  }

  std::mt19937 rng_;  // fixed seed per key length: failures reproduce
  TXAes aes_;
};

TEST_P(OpensslOracleTest, EncryptMatchesInAndOutOfPlace) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const Bytes key = RandomBytes(rng_, static_cast<std::size_t>(GetParam()));
    const Bytes iv = RandomBytes(rng_, 16);
    const Bytes plain = RandomMessage();
    const auto length = static_cast<unsigned int>(plain.size());
    const Bytes expected = OpensslCbc(true, key, iv, plain);

    Bytes out(plain.size());
    ASSERT_TRUE(aes_.AESEncBuf(plain.data(), length, out.data(), key.data(), iv.data()));
    EXPECT_EQ(out, expected);

    // In place passes one pointer as both input and output.
    Bytes inPlace = plain;
    ASSERT_TRUE(aes_.AESEncBuf(inPlace.data(), length, inPlace.data(), key.data(), iv.data()));
    EXPECT_EQ(inPlace, expected);
  }
}

TEST_P(OpensslOracleTest, DecryptMatchesInAndOutOfPlace) {
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    const Bytes key = RandomBytes(rng_, static_cast<std::size_t>(GetParam()));
    const Bytes iv = RandomBytes(rng_, 16);
    const Bytes cipher = RandomMessage();
    const auto length = static_cast<unsigned int>(cipher.size());
    // Random bytes serve as ciphertext: with no padding, any whole-block data decrypts.
    const Bytes expected = OpensslCbc(false, key, iv, cipher);

    Bytes out(cipher.size());
    ASSERT_TRUE(aes_.AESDecBuf(cipher.data(), length, out.data(), key.data(), iv.data()));
    EXPECT_EQ(out, expected);

    // In place, each ciphertext block is overwritten yet still needed to chain the next block, so
    // this catches a chain value taken back from the output.
    Bytes inPlace = cipher;
    ASSERT_TRUE(aes_.AESDecBuf(inPlace.data(), length, inPlace.data(), key.data(), iv.data()));
    EXPECT_EQ(inPlace, expected);
  }
}

// Names the cases Key16, Key24 and Key32.
INSTANTIATE_TEST_SUITE_P(KeyLengths, OpensslOracleTest, testing::Values(16, 24, 32),
                         [](const auto& info) { return "Key" + std::to_string(info.param); });

}  // namespace
