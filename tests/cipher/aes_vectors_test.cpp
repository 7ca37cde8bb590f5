// The block cipher against the published example vectors, and the rules of
// its context.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cipher/txaes.h"
#include "test_support.h"

namespace {

// rounds is the round count the key functions must store in rn for that key length.
struct BlockVector {
  const char* name;
  const char* key;
  const char* plain;
  const char* cipher;
  std::uint32_t rounds;
};

// gtest prints parameter values through PrintTo, so failures show the case name instead of raw
// bytes.
void PrintTo(const BlockVector& c, std::ostream* os) { *os << c.name; }

// FIPS-197 Appendix C.1 to C.3.
const BlockVector kFips197[] = {
    {"C1_AES128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
    {"C2_AES192", "000102030405060708090a0b0c0d0e0f1011121314151617",
     "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
    {"C3_AES256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14},
};

class Fips197Test : public testing::TestWithParam<BlockVector> {};

// The raw context functions return 1 on success, and each vector is checked in both directions.
TEST_P(Fips197Test, ContextFunctionsMatchBothDirections) {
  const BlockVector& v = GetParam();
  const Bytes key = FromHex(v.key);
  const Bytes plain = FromHex(v.plain);
  const Bytes cipher = FromHex(v.cipher);
  const auto keyLen = static_cast<unsigned int>(key.size());

  aes_ctx enc;
  ASSERT_EQ(TXAes::aes_enc_key(key.data(), keyLen, enc), 1);
  EXPECT_EQ(enc.rn, v.rounds);
  // sn marks the direction of the context: 17 after aes_enc_key and 18 after aes_dec_key, and the
  // block functions check it.
  EXPECT_EQ(enc.sn, 17u);
  Bytes out(16);
  ASSERT_EQ(TXAes::aes_enc_blk(plain.data(), out.data(), enc), 1);
  EXPECT_EQ(out, cipher);

  aes_ctx dec;
  ASSERT_EQ(TXAes::aes_dec_key(key.data(), keyLen, dec), 1);
  EXPECT_EQ(dec.rn, v.rounds);
  EXPECT_EQ(dec.sn, 18u);
  // out is reused, so this decryption overwrites the ciphertext left in it by the encryption
  // above.
  ASSERT_EQ(TXAes::aes_dec_blk(cipher.data(), out.data(), dec), 1);
  EXPECT_EQ(out, plain);

  // In place, as the buffer functions use it.
  Bytes block = plain;
  // Input and output are the same pointer here, so the block function must read all of its input
  // before writing.
  ASSERT_EQ(TXAes::aes_enc_blk(block.data(), block.data(), enc), 1);
  EXPECT_EQ(block, cipher);
  ASSERT_EQ(TXAes::aes_dec_blk(block.data(), block.data(), dec), 1);
  EXPECT_EQ(block, plain);
}

TEST_P(Fips197Test, BlockOperationsUseKeyLen) {
  const BlockVector& v = GetParam();
  const Bytes key = FromHex(v.key);
  TXAes aes;
  // The key length in bytes, 16, 24 or 32, is set on the object, while the key itself is passed on
  // each call.
  aes.SetKeyLen(static_cast<int>(key.size()));
  Bytes out(16);
  // The FromHex temporary lives to the end of the full expression, so its data pointer stays valid
  // for the whole call.
  ASSERT_TRUE(aes.AESEncBlk(FromHex(v.plain).data(), out.data(), key.data()));
  EXPECT_EQ(out, FromHex(v.cipher));
  ASSERT_TRUE(aes.AESDecBlk(FromHex(v.cipher).data(), out.data(), key.data()));
  EXPECT_EQ(out, FromHex(v.plain));
}

INSTANTIATE_TEST_SUITE_P(AppendixC, Fips197Test, testing::ValuesIn(kFips197),
                         [](const auto& info) { return std::string(info.param.name); });

struct CbcVector {
  const char* name;  // SP 800-38A F.2.1/F.2.2, F.2.3/F.2.4, F.2.5/F.2.6
  const char* key;
  const char* cipher;
};

void PrintTo(const CbcVector& c, std::ostream* os) { *os << c.name; }

// A single IV and a single four-block plaintext serve all three key sizes.
constexpr const char* kCbcIv = "000102030405060708090a0b0c0d0e0f";
// The spaces mark the boundaries between the 16-byte blocks; the test relies on FromHex skipping
// them.
constexpr const char* kCbcPlain =
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710";

const CbcVector kSp80038a[] = {
    {"F21_F22_AES128", "2b7e151628aed2a6abf7158809cf4f3c",
     "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
    {"F23_F24_AES192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
    {"F25_F26_AES256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
};

class CbcVectorTest : public testing::TestWithParam<CbcVector> {};

// The same ivCopy is passed to decryption after encryption, which only works because the buffer
// functions leave the IV buffer as they found it.
TEST_P(CbcVectorTest, BuffersMatchBothDirectionsAndKeepTheIv) {
  const Bytes key = FromHex(GetParam().key);
  const Bytes iv = FromHex(kCbcIv);
  const Bytes plain = FromHex(kCbcPlain);
  const Bytes cipher = FromHex(GetParam().cipher);
  TXAes aes;
  aes.SetKeyLen(static_cast<int>(key.size()));

  Bytes ivCopy = iv;
  // The output is exactly as long as the input, 64 bytes in four blocks, so no padding is added.
  Bytes out(plain.size());
  ASSERT_TRUE(aes.AESEncBuf(plain.data(), static_cast<unsigned int>(plain.size()), out.data(),
                            key.data(), ivCopy.data()));
  EXPECT_EQ(out, cipher);
  EXPECT_EQ(ivCopy, iv);

  ASSERT_TRUE(aes.AESDecBuf(cipher.data(), static_cast<unsigned int>(cipher.size()), out.data(),
                            key.data(), ivCopy.data()));
  EXPECT_EQ(out, plain);
  EXPECT_EQ(ivCopy, iv);
}

INSTANTIATE_TEST_SUITE_P(Sp80038a, CbcVectorTest, testing::ValuesIn(kSp80038a),
                         [](const auto& info) { return std::string(info.param.name); });

// A block function must leave its output alone when it refuses a context.
constexpr std::uint8_t kUntouched = 0xEE;

// Each block function, given a context made for the other direction, returns 0 and writes nothing
// to its output.
TEST(AesContextTest, BlockFunctionsRefuseTheOtherDirection) {
  const Bytes key = FromHex(kFips197[0].key);
  const Bytes in = FromHex(kFips197[0].plain);
  aes_ctx enc;
  aes_ctx dec;
  ASSERT_EQ(TXAes::aes_enc_key(key.data(), 16, enc), 1);
  ASSERT_EQ(TXAes::aes_dec_key(key.data(), 16, dec), 1);

  Bytes out(16, kUntouched);
  EXPECT_EQ(TXAes::aes_enc_blk(in.data(), out.data(), dec), 0);
  EXPECT_EQ(out, Bytes(16, kUntouched));
  EXPECT_EQ(TXAes::aes_dec_blk(in.data(), out.data(), enc), 0);
  EXPECT_EQ(out, Bytes(16, kUntouched));
}

// Any length other than 16, 24 or 32 is refused with 0. The contexts are first filled with 0x11,
// so rn reading 0 proves the key function wrote it, and sn still records the direction.
TEST(AesContextTest, BadKeyLengthGivesZeroRoundsAndIsRefusedLater) {
  const Bytes key(64, 0x42);
  for (unsigned int keyLen : {0u, 8u, 15u, 17u, 20u, 31u, 33u, 64u}) {
    SCOPED_TRACE("key length " + std::to_string(keyLen));
    aes_ctx enc;
    aes_ctx dec;
    std::memset(&enc, 0x11, sizeof enc);
    std::memset(&dec, 0x11, sizeof dec);
    EXPECT_EQ(TXAes::aes_enc_key(key.data(), keyLen, enc), 0);
    EXPECT_EQ(enc.rn, 0u);
    EXPECT_EQ(enc.sn, 17u);
    EXPECT_EQ(TXAes::aes_dec_key(key.data(), keyLen, dec), 0);
    EXPECT_EQ(dec.rn, 0u);
    EXPECT_EQ(dec.sn, 18u);

    Bytes out(16, kUntouched);
    // The key bytes serve only as some 16-byte input, since both calls must refuse before reading
    // it.
    EXPECT_EQ(TXAes::aes_enc_blk(key.data(), out.data(), enc), 0);
    EXPECT_EQ(TXAes::aes_dec_blk(key.data(), out.data(), dec), 0);
    EXPECT_EQ(out, Bytes(16, kUntouched));
  }
}

}  // namespace
