// Runs the built sfwtool: round trips, and each failure's status and message.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_settings.h"
#include "cipher/txaes.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr const char* kKey16 = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kKey24 = "000102030405060708090A0B0C0D0E0F1011121314151617";
constexpr const char* kKey32 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

class SfwtoolTest : public testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args) {
    std::string command = Quote(SFWTOOL_PATH);
    for (const auto& arg : args) command += " " + Quote(arg);
    command += " >" + Quote(dir_.path() / "stdout.txt") + " 2>" + Quote(dir_.path() / "stderr.txt");
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir_ / "stdout.txt"),
            ReadText(dir_ / "stderr.txt")};
  }

  std::string P(const char* name) const { return (dir_ / name).string(); }

  TempDir dir_;
  std::mt19937 rng_{31};
  const Bytes plain_ = RandomBytes(rng_, 1000);
};

TEST_F(SfwtoolTest, RoundTripWithTheFirmwareKey) {
  WriteFileBytes(P("plain.bin"), plain_);
  ASSERT_EQ(Run({"encrypt", P("plain.bin"), P("fw.sfw")}).status, 0);
  ASSERT_EQ(Run({"decrypt", P("fw.sfw"), P("back.bin")}).status, 0);
  EXPECT_EQ(ReadFileBytes(P("back.bin")), plain_);

  // The default key is the build's firmware key.
  const Bytes firmwareKey(16, build_settings::kFirmwareKeyByte);
  EXPECT_EQ(TXAes().AESDecFile(P("fw.sfw").c_str(), P("direct.bin").c_str(), firmwareKey.data()),
            1);
  EXPECT_EQ(ReadFileBytes(P("direct.bin")), plain_);
}

TEST_F(SfwtoolTest, KeyTextSetsTheKeyLength) {
  WriteFileBytes(P("plain.bin"), plain_);
  for (const char* hex : {kKey16, kKey24, kKey32}) {
    const std::string key = hex;
    SCOPED_TRACE(key);
    ASSERT_EQ(Run({"encrypt", "--key", key, P("plain.bin"), P("fw.sfw")}).status, 0);
    ASSERT_EQ(Run({"decrypt", P("fw.sfw"), P("back.bin"), "--key", key}).status, 0);
    EXPECT_EQ(ReadFileBytes(P("back.bin")), plain_);

    TXAes aes;
    aes.SetKeyLen(static_cast<int>(key.size() / 2));
    EXPECT_EQ(aes.AESDecFile(P("fw.sfw").c_str(), P("direct.bin").c_str(), FromHex(key).data()),
              1);
  }
}

TEST_F(SfwtoolTest, HelpListsTheCommands) {
  const RunResult r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("sfwtool encrypt [--key HEX] IN OUT"), std::string::npos);
  EXPECT_NE(r.out.find("sfwtool decrypt [--key HEX] IN OUT"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // "@name" stands for a file in the test's directory
  const char* reason;             // must appear in the one line on stderr
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Every case starts from plain.bin, its container fw.sfw under the firmware
// key, and damaged copies of that container.
class SfwtoolFailureTest : public SfwtoolTest, public testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    WriteFileBytes(P("plain.bin"), plain_);
    ASSERT_EQ(Run({"encrypt", P("plain.bin"), P("fw.sfw")}).status, 0);
    Bytes container = ReadFileBytes(P("fw.sfw"));  // 1000 bytes stored: 16 + 1008
    container.pop_back();
    WriteFileBytes(P("odd.sfw"), container);
    container.resize(992);  // whole blocks, fewer than the 1000 stored
    WriteFileBytes(P("short.sfw"), container);
    const Bytes cut = RandomBytes(rng_, 48);  // exactly 48 bytes stored: 16 + 48
    WriteFileBytes(P("p48.bin"), cut);
    ASSERT_EQ(Run({"encrypt", P("p48.bin"), P("p48.sfw")}).status, 0);
    container = ReadFileBytes(P("p48.sfw"));
    container.resize(48);
    WriteFileBytes(P("cut.sfw"), container);
  }

  std::vector<std::string> Args() const {
    std::vector<std::string> args;
    for (const auto& arg : GetParam().args) {
      args.push_back(arg.starts_with("@") ? P(arg.c_str() + 1) : arg);
    }
    return args;
  }
};

TEST_P(SfwtoolFailureTest, ExitsWithOneLineAndNoOutput) {
  const RunResult r = Run(Args());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
  EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out.bin"));
}

constexpr const char* kBadUsage = "bad usage";

INSTANTIATE_TEST_SUITE_P(
    Cases, SfwtoolFailureTest,
    testing::Values(
        FailureCase{"EncryptMissingInput", {"encrypt", "@none.bin", "@out.bin"}, "cannot open input"},
        FailureCase{"DecryptMissingInput", {"decrypt", "@none.sfw", "@out.bin"}, "cannot open input"},
        FailureCase{"EncryptOutputInMissingDir",
                    {"encrypt", "@plain.bin", "@nodir/out.bin"},
                    "cannot create output"},
        FailureCase{"DecryptOutputInMissingDir",
                    {"decrypt", "@fw.sfw", "@nodir/out.bin"},
                    "cannot create output"},
        FailureCase{"WrongKey",
                    {"decrypt", "--key", kKey16, "@fw.sfw", "@out.bin"},
                    "wrong key or not a container"},
        FailureCase{"NotAContainer", {"decrypt", "@plain.bin", "@out.bin"},
                    "wrong key or not a container"},
        FailureCase{"SizeNotAMultipleOf16", {"decrypt", "@odd.sfw", "@out.bin"},
                    "size not a multiple of 16 or smaller than the stored length"},
        FailureCase{"SmallerThanStoredLength", {"decrypt", "@short.sfw", "@out.bin"},
                    "size not a multiple of 16 or smaller than the stored length"},
        FailureCase{"CutShort", {"decrypt", "@cut.sfw", "@out.bin"}, "container cut short"},
        FailureCase{"KeyTooShort",
                    {"decrypt", "--key", "000102030405060708090a0b0c0d0e0", "@fw.sfw", "@out.bin"},
                    "bad key text"},
        FailureCase{"KeyNotHex",
                    {"encrypt", "--key", "x00102030405060708090a0b0c0d0e0f", "@plain.bin",
                     "@out.bin"},
                    "bad key text"},
        FailureCase{"NoCommand", {}, kBadUsage},
        FailureCase{"UnknownCommand", {"pack", "@plain.bin", "@out.bin"}, kBadUsage},
        FailureCase{"MissingOutput", {"decrypt", "@fw.sfw"}, kBadUsage},
        FailureCase{"KeyWithoutValue", {"decrypt", "@fw.sfw", "@out.bin", "--key"}, kBadUsage},
        FailureCase{"UnknownOption", {"encrypt", "-k", "@plain.bin", "@out.bin"}, kBadUsage}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening the output first would empty the input; the tool refuses instead.
TEST_F(SfwtoolTest, InputAsOutputIsRefusedAndKept) {
  WriteFileBytes(P("plain.bin"), plain_);
  const RunResult r = Run({"encrypt", P("plain.bin"), P("plain.bin")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("same file"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFileBytes(P("plain.bin")), plain_);
}

}  // namespace
