// The file functions under names in any script and on every byte value: a
// settings file named with "é" or in Chinese or Japanese is encrypted and
// decrypted under exactly the names asked for, and comes back byte for byte.
// On Windows this is where the wide names and the binary modes are checked.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "cipher/txaes.h"
#include "cipher/utf8_path.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// What a text-mode stream would change: CR LF, a lone LF and CR, Ctrl-Z (the
// old end of a text file), a zero; then every byte value, and a length that
// leaves the last block part-filled.
Bytes AwkwardBytes() {
  Bytes bytes = {'\r', '\n', 'a', '\n', '\r', 0x1A, 'b', 0x00, '\r', '\n', 0x1A};
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
  bytes.push_back(0x1A);
  return bytes;
}

// u8 literals say UTF-8 whatever the compiler's narrow character set.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// UTF-8 names, as the program hands them to the cipher.
struct NameCase {
  const char* name;
  std::string folder;  // under the test's own folder; "" for none
  std::string settings;
  std::string container;
  std::string copy;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class FileNameTest : public testing::TestWithParam<NameCase> {
 protected:
  // The names in the folder, as UTF-8.
  static std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.insert(Utf8Name(entry.path().filename()));
    return names;
  }

  TempDir dir_;
  TXAes aes_;
  Bytes key_ = FromHex("000102030405060708090a0b0c0d0e0f");
};

TEST_P(FileNameTest, EncryptsAndDecryptsUnderExactlyTheseNames) {
  const NameCase& c = GetParam();
  const fs::path folder = dir_.path() / Utf8Path(c.folder);
  fs::create_directories(folder);
  const Bytes plain = AwkwardBytes();
  WriteFileBytes(folder / Utf8Path(c.settings), plain);

  const std::string base = Utf8Name(folder) + "/";
  ASSERT_TRUE(
      aes_.AESEncFile((base + c.settings).c_str(), (base + c.container).c_str(), key_.data()))
      << std::strerror(errno);
  EXPECT_EQ(fs::file_size(folder / Utf8Path(c.container)), 16 + 16 * ((plain.size() + 15) / 16));
  ASSERT_EQ(aes_.AESDecFile((base + c.container).c_str(), (base + c.copy).c_str(), key_.data()), 1)
      << std::strerror(errno);

  EXPECT_EQ(ReadFileBytes(folder / Utf8Path(c.copy)), plain);
  // Nothing under a name mangled by a code page beside them.
  EXPECT_EQ(Listing(folder), (std::set<std::string>{c.settings, c.container, c.copy}));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, FileNameTest,
    testing::Values(NameCase{"Ascii", "", "servo.svo", "servo.sfw", "servo-copy.svo"},
                    NameCase{"AcuteE", "", Utf8(u8"r\u00e9glage.svo"), Utf8(u8"r\u00e9glage.sfw"),
                             Utf8(u8"copie-\u00e9.svo")},
                    NameCase{"Chinese", "", Utf8(u8"\u8235\u673a\u8bbe\u7f6e.svo"),
                             Utf8(u8"\u56fa\u4ef6.sfw"), Utf8(u8"\u526f\u672c.svo")},
                    NameCase{"MixedInFolder", Utf8(u8"donn\u00e9es/\u30b5\u30fc\u30dc"),
                             Utf8(u8"\u30b5\u30fc\u30dc-\u00e9.svo"),
                             Utf8(u8"\u6697\u53f7-\u00e9.sfw"), Utf8(u8"\u5fa9\u53f7-\u00e9.svo")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileNameErrorTest, MissingSourceUnderAnyNameFailsAndCreatesNothing) {
  TempDir dir;
  TXAes aes;
  const Bytes key(16, 0x5A);
  const std::string base = Utf8Name(dir.path()) + "/";
  const std::string missing = base + Utf8(u8"\u4e0d\u5728-\u00e9.svo");
  const std::string out = base + Utf8(u8"\u51fa-\u00e9.sfw");
  EXPECT_FALSE(aes.AESEncFile(missing.c_str(), out.c_str(), key.data()));
  EXPECT_EQ(aes.AESDecFile(missing.c_str(), out.c_str(), key.data()), 0);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

#if defined(_WIN32)
// Windows names are UTF-16: text that is no UTF-8 names no file there, and is
// refused rather than opened under some other name.
TEST(FileNameErrorTest, TextThatIsNoUtf8IsRefused) {
  TempDir dir;
  TXAes aes;
  const Bytes key(16, 0x5A);
  const std::string base = Utf8Name(dir.path()) + "/";
  WriteFileBytes(dir.path() / "plain.svo", AwkwardBytes());
  errno = 0;
  EXPECT_FALSE(
      aes.AESEncFile((base + "plain.svo").c_str(), (base + "\xff\xfe.sfw").c_str(), key.data()));
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(aes.AESDecFile((base + "\xff.sfw").c_str(), (base + "out.svo").c_str(), key.data()), 0);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}
#endif

}  // namespace
