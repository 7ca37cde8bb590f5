// A firmware file, and the temporary folder its text passes through, named
// in any script: the loader reads the same lines and leaves nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "firmware/firmware_loader.h"
#include "update_harness.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct LoadCase {
  const char* name;
  std::string folder;  // holds the .sfw, under the test's own folder
  std::string file;
  std::string tempFolder;  // the user's temporary folder, under the test's own
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class FirmwareFileNameTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(FirmwareFileNameTest, LoadsTheLinesAndRemovesTheTemporaryFile) {
  const LoadCase& c = GetParam();
  FirmwareFiles files;
  const fs::path folder = files.Folder() / Utf8Path(c.folder);
  const fs::path temp = files.Folder() / Utf8Path(c.tempFolder);
  fs::create_directories(folder);
  fs::create_directories(temp);

  // CR LF and a lone LF both end lines; 0x1A is no end of the text.
  const std::string text =
      "@3301SIM K3\r\n$0000\n:10000000\x1a"
      "0102\r\n:00000001FF\r\n";
  const fs::path plain = folder / Utf8Path(c.file + ".txt");
  std::ofstream(plain, std::ios::binary) << text;
  const std::string packed = Utf8Name(folder / Utf8Path(c.file));
  TXAes cipher;
  const auto key = FirmwareKey();
  ASSERT_TRUE(cipher.AESEncFile(Utf8Name(plain).c_str(), packed.c_str(), key.data()));

  ScopedTempFolder scoped(temp);
  TXAes xs1;
  const auto image = LoadFirmwareImage(xs1, packed);
  ASSERT_TRUE(image);
  EXPECT_EQ(*image, (FirmwareImage{"@3301SIM K3", "$0000",
                                   ":10000000\x1a"
                                   "0102",
                                   ":00000001FF"}));
  EXPECT_TRUE(fs::is_empty(temp));
}

INSTANTIATE_TEST_SUITE_P(Scripts, FirmwareFileNameTest,
                         ::testing::Values(LoadCase{"Ascii", "files", "servo.sfw", "tmp"},
                                           LoadCase{"AcuteE", Utf8(u8"fichiers-\u00e9"),
                                                    Utf8(u8"micrologiciel-\u00e9.sfw"),
                                                    Utf8(u8"Jos\u00e9/Temp")},
                                           LoadCase{"Cjk", Utf8(u8"\u56fa\u4ef6"),
                                                    Utf8(u8"\u30b5\u30fc\u30dc\u56fa\u4ef6.sfw"),
                                                    Utf8(u8"\u7528\u6237/\u4e34\u65f6")}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
