// The container decrypted from memory: the same answers as the file reader
// for every damage, and a stored length above the caller's bound refused
// before anything is decrypted.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "cipher/txaes.h"
#include "test_support.h"

namespace {

// No stored int32 length can exceed this value, so these cases test only the damage, and they are
// also compared against AESDecFile.
constexpr std::int32_t kNoBound = std::numeric_limits<std::int32_t>::max();

struct MemoryCase {
  const char* name;
  // Changes the container of a 40-byte text (header and three blocks).
  std::function<void(Bytes& container, const TXAes& aes, const Bytes& key)> damage;
  // The bound passed to AESDecMem; a stored length above it gives -4.
  std::int32_t maxLength;
  // The return value expected from both AESDecMem overloads: 1 on success, or a negative code that
  // depends on the damage.
  int expected;
  std::size_t textLength = 40;  // of the text given back when it is 1
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

// Gives the header a new stored length, encrypted again with the key.
void StoreLength(Bytes& container, const TXAes& aes, const Bytes& key, std::int32_t length) {
  // An ASSERT in this void helper returns only from the helper, not from the test. Only the first
  // four bytes of the decrypted header change, so the other twelve keep what the writer put there.
  std::uint8_t header[16];
  ASSERT_TRUE(aes.AESDecBlk(container.data(), header, key.data()));
  const auto v = static_cast<std::uint32_t>(length);
  // The length is stored little-endian; for example, -16 becomes 0xFFFFFFF0 and is stored as F0 FF
  // FF FF.
  for (int i = 0; i < 4; ++i) header[i] = static_cast<std::uint8_t>(v >> (8 * i));
  ASSERT_TRUE(aes.AESEncBlk(header, container.data(), key.data()));
}

class ContainerInMemoryTest : public testing::TestWithParam<MemoryCase> {
 protected:
  // The fixed seed makes the key and text repeatable; rng_ is declared before key_ and plain_, so
  // it is initialized before they draw from it.
  std::mt19937 rng_{2024};
  TempDir dir_;
  TXAes aes_;
  Bytes key_ = RandomBytes(rng_, 16);
  Bytes plain_ = RandomBytes(rng_, 40);
};

TEST_P(ContainerInMemoryTest, AnswersAsTheFileReaderAndKeepsTheBound) {
  const MemoryCase& c = GetParam();
  const auto plainPath = dir_ / "plain.bin";
  const auto containerPath = dir_ / "firmware.sfw";
  WriteFileBytes(plainPath, plain_);
  ASSERT_TRUE(aes_.AESEncFile(plainPath.string().c_str(), containerPath.string().c_str(),
                              key_.data()));
  Bytes container = ReadFileBytes(containerPath);
  // 40 bytes round up to three 16-byte blocks, and with the 16-byte header that makes 16 + 48 = 64
  // bytes.
  ASSERT_EQ(container.size(), 64u);
  c.damage(container, aes_, key_);
  // The damaged bytes are also written back to the file, so AESDecFile below reads the same
  // container.
  WriteFileBytes(containerPath, container);

  // The string starts with text in it, so success must replace that text and failure must leave
  // the string empty.
  std::string text = "left from before";
  EXPECT_EQ(aes_.AESDecMem(container.data(), container.size(), text, key_.data(), c.maxLength),
            c.expected);
  const auto outPath = dir_ / "out.bin";
  EXPECT_EQ(aes_.AESDecMem(container.data(), container.size(), outPath.string().c_str(),
                           key_.data(), c.maxLength),
            c.expected);
  // For NoTextAtAll textLength is 0, so both the string and the written file must be empty.
  if (c.expected == 1) {
    const Bytes expected(plain_.begin(), plain_.begin() + static_cast<std::ptrdiff_t>(c.textLength));
    EXPECT_EQ(Bytes(text.begin(), text.end()), expected);
    EXPECT_EQ(ReadFileBytes(outPath), expected);
  } else {
    EXPECT_TRUE(text.empty());
  }
  // Without a bound of its own the file reader gives the same answer.
  if (c.maxLength == kNoBound) {
    EXPECT_EQ(aes_.AESDecFile(containerPath.string().c_str(), (dir_ / "file.bin").string().c_str(),
                              key_.data()),
              c.expected);
  }
}

// Leaves the container exactly as AESEncFile wrote it.
const auto kUnchanged = [](Bytes&, const TXAes&, const Bytes&) {};

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerInMemoryTest,
    testing::Values(
        MemoryCase{"Whole", kUnchanged, kNoBound, 1},
        MemoryCase{"StoredLengthExactlyTheBound", kUnchanged, 40, 1},
        MemoryCase{"StoredLengthAboveTheBound", kUnchanged, 39, -4},
        MemoryCase{"HeaderClaimsMoreThanTheBoundWithDataEnoughForIt",
                   [](Bytes& c, const TXAes& aes, const Bytes& key) {
                     // A stored 48 fits in the 48 data bytes present, yet still exceeds the bound
                     // of 40, so the bound is checked whether or not the data could supply that
                     // length.
                     StoreLength(c, aes, key, 48);
                   },
                   40, -4},
        MemoryCase{"Empty", [](Bytes& c, const TXAes&, const Bytes&) { c.clear(); }, kNoBound, -1},
        MemoryCase{"ShorterThanAHeader", [](Bytes& c, const TXAes&, const Bytes&) { c.resize(15); },
                   kNoBound, -1},
        MemoryCase{"WrongKey",
                   [](Bytes& c, const TXAes& aes, const Bytes& key) {
                     // The header is encrypted again under a key that differs in one bit, so the
                     // right key decrypts it to bytes that fail the header check.
                     std::uint8_t header[16];
                     aes.AESDecBlk(c.data(), header, key.data());
                     Bytes other = key;
                     other[0] ^= 1;
                     aes.AESEncBlk(header, c.data(), other.data());
                   },
                   kNoBound, -1},
        MemoryCase{"NegativeLength",
                   [](Bytes& c, const TXAes& aes, const Bytes& key) {
                     // A negative length is refused as a bad header (-1), not treated as an empty
                     // text.
                     StoreLength(c, aes, key, -16);
                   },
                   kNoBound, -1},
        MemoryCase{"NotAMultipleOf16", [](Bytes& c, const TXAes&, const Bytes&) { c.push_back(0); },
                   kNoBound, -2},
        MemoryCase{"SmallerThanTheStoredLength",
                   [](Bytes& c, const TXAes& aes, const Bytes& key) {
                     // The stored length of 65 exceeds the 64-byte container, which gives -2.
                     StoreLength(c, aes, key, 65);
                   },
                   kNoBound, -2},
        MemoryCase{"CutShort",
                   [](Bytes& c, const TXAes& aes, const Bytes& key) {
                     // 60 stored bytes fit within the 64-byte file, but they need four data blocks
                     // behind the header while only three are present, which gives -3.
                     StoreLength(c, aes, key, 60);
                   },
                   kNoBound, -3},
        MemoryCase{"NoTextAtAll",
                   [](Bytes& c, const TXAes& aes, const Bytes& key) {
                     // With a stored length of 0 the header alone is enough, so the result is 1
                     // with an empty text.
                     StoreLength(c, aes, key, 0);
                   },
                   kNoBound, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
