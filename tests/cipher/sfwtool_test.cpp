// Runs the built sfwtool: round trips, every refusal and failure with its
// status and message, and an output that is replaced only on success.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "build_settings.h"
#include "cipher/txaes.h"
#include "sfwtool_runner.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Key texts for 16, 24 and 32 bytes. kKey24 is upper case, so its round trip also shows that key
// text is read regardless of case.
constexpr const char* kKey16 = "000102030405060708090a0b0c0d0e0f";
constexpr const char* kKey24 = "000102030405060708090A0B0C0D0E0F1011121314151617";
constexpr const char* kKey32 = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

class SfwtoolTest : public testing::Test {
 protected:
  // Turns a bare name into a path inside this test's own temporary folder.
  std::string P(const char* name) const { return (dir_ / name).string(); }

  TempDir dir_;
  // The fixed seed makes plain_ the same 1000 bytes on every run. plain_ is declared after rng_,
  // so rng_ is built first.
  std::mt19937 rng_{31};
  const Bytes plain_ = RandomBytes(rng_, 1000);
};

TEST_F(SfwtoolTest, RoundTripWithTheFirmwareKey) {
  WriteFileBytes(P("plain.bin"), plain_);
  // No --key is given, so the tool's default key is used.
  ASSERT_EQ(RunSfwtool({"encrypt", P("plain.bin"), P("fw.sfw")}).status, 0);
  ASSERT_EQ(RunSfwtool({"decrypt", P("fw.sfw"), P("back.bin")}).status, 0);
  EXPECT_EQ(ReadFileBytes(P("back.bin")), plain_);

  // The default key is the build's firmware key.
  const Bytes firmwareKey(16, build_settings::kFirmwareKeyByte);
  // Decrypting with TXAes directly shows that the container the tool writes is the library's own
  // format under that key.
  EXPECT_EQ(TXAes().AESDecFile(P("fw.sfw").c_str(), P("direct.bin").c_str(), firmwareKey.data()),
            1);
  EXPECT_EQ(ReadFileBytes(P("direct.bin")), plain_);
}

TEST_F(SfwtoolTest, KeyTextSetsTheKeyLength) {
  WriteFileBytes(P("plain.bin"), plain_);
  for (const char* hex : {kKey16, kKey24, kKey32}) {
    const std::string key = hex;
    SCOPED_TRACE(key);
    ASSERT_EQ(RunSfwtool({"encrypt", "--key", key, P("plain.bin"), P("fw.sfw")}).status, 0);
    // --key here follows the file names, so the option is accepted after them too.
    ASSERT_EQ(RunSfwtool({"decrypt", P("fw.sfw"), P("back.bin"), "--key", key}).status, 0);
    EXPECT_EQ(ReadFileBytes(P("back.bin")), plain_);

    TXAes aes;
    // The key length in bytes is half the hex length: 32 digits give 16, 48 give 24 and 64 give
    // 32.
    aes.SetKeyLen(static_cast<int>(key.size() / 2));
    EXPECT_EQ(aes.AESDecFile(P("fw.sfw").c_str(), P("direct.bin").c_str(), FromHex(key).data()),
              1);
  }
}

TEST_F(SfwtoolTest, HelpListsTheCommands) {
  const RunResult r = RunSfwtool({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("sfwtool encrypt [--key HEX] IN OUT"), std::string::npos);
  EXPECT_NE(r.out.find("sfwtool decrypt [--key HEX] IN OUT"), std::string::npos);
  // Help is a success, so nothing at all may go to stderr.
  EXPECT_EQ(r.err, "");
}

// Makes a special file for a case; false when this system does not allow it.
using Prepare = bool (*)(const fs::path& dir);

// The folder holds a file, so a change inside it would show in the snapshot.
bool MakeDirectory(const fs::path& dir) {
  fs::create_directory(dir / "folder");
  WriteFileBytes(dir / "folder" / "inside.bin", Bytes(5, 1));
  return true;
}

// Returns false where mkfifo fails, and its errno goes into the skip message.
bool MakeFifo(const fs::path& dir) { return mkfifo((dir / "fifo").c_str(), 0644) == 0; }

// A sparse file: 2 GiB of length without 2 GiB of disk.
bool MakeTwoGibFile(const fs::path& dir) {
  WriteFileBytes(dir / "big.bin", {});
  // 1 << 31 is 2147483648 bytes, exactly 2 GiB, the smallest length the tool must refuse as "2 GiB
  // or larger".
  fs::resize_file(dir / "big.bin", std::uintmax_t{1} << 31);
  return true;
}

// A null device of our own, so that a faulty tool cannot hurt /dev/null.
bool MakeDevice(const fs::path& dir) {
  // mknod of a character device usually needs privilege; without it the case is skipped with
  // mknod's errno.
  return mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // "@name" stands for a file in the test's directory
  int status;
  const char* reason;  // must appear in the one line on stderr
  Prepare prepare = nullptr;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Every case starts from plain.bin, its container fw.sfw under the firmware
// key, damaged copies of that container, and an existing out.bin. Whatever
// fails, nothing in the directory may change: out.bin keeps every byte and
// no temporary file is left behind.
class SfwtoolFailureTest : public SfwtoolTest, public testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    WriteFileBytes(P("plain.bin"), plain_);
    ASSERT_EQ(RunSfwtool({"encrypt", P("plain.bin"), P("fw.sfw")}).status, 0);
    // 1000 bytes pad to 1008, 63 blocks, so with the 16-byte header fw.sfw is 1024 bytes long.
    Bytes container = ReadFileBytes(P("fw.sfw"));  // 1000 bytes stored: 16 + 1008
    // 1023 bytes, not a multiple of 16.
    container.pop_back();
    WriteFileBytes(P("odd.sfw"), container);
    // 992 bytes leave 976 after the header, fewer than the 1000 the header stores.
    container.resize(992);  // whole blocks, fewer than the 1000 stored
    WriteFileBytes(P("short.sfw"), container);
    const Bytes cut = RandomBytes(rng_, 48);  // exactly 48 bytes stored: 16 + 48
    WriteFileBytes(P("p48.bin"), cut);
    ASSERT_EQ(RunSfwtool({"encrypt", P("p48.bin"), P("p48.sfw")}).status, 0);
    container = ReadFileBytes(P("p48.sfw"));
    // 48 bytes are the header and only 32 of the 48 stored bytes.
    container.resize(48);
    WriteFileBytes(P("cut.sfw"), container);
    WriteFileBytes(P("negative.sfw"), NegativeLengthContainer());
    // out.bin starts with known bytes, and the snapshot holds its content, so any write to it
    // shows.
    WriteFileBytes(P("out.bin"), FromHex("6b 65 65 70 20 6d 65"));
  }

  // Header under the firmware key with the filler right and length -16.
  static Bytes NegativeLengthContainer() {
    std::uint8_t header[16];
    std::memset(header, TXAes::kFillerByte, 16);
    const Bytes length = FromHex("f0ffffff");
    // The four bytes go at the start of the header, over the filler, as the stored length.
    std::memcpy(header, length.data(), 4);
    Bytes container(48, 0x11);
    const Bytes key(16, build_settings::kFirmwareKeyByte);
    // The header is encrypted under the firmware key, so the header decrypts with a correct filler
    // and only its length is out of range.
    TXAes().AESEncBlk(header, container.data(), key.data());
    return container;
  }

  std::vector<std::string> Args() const {
    std::vector<std::string> args;
    for (const auto& arg : GetParam().args) {
      // The leading '@' is skipped: "@nodir/out.bin" becomes dir_/nodir/out.bin.
      args.push_back(arg.starts_with("@") ? P(arg.c_str() + 1) : arg);
    }
    return args;
  }
};

TEST_P(SfwtoolFailureTest, ExitsWithOneLineAndChangesNothing) {
  const FailureCase& c = GetParam();
  // Skipped rather than failed, since some systems do not let the test make FIFOs or devices.
  if (c.prepare != nullptr && !c.prepare(dir_.path())) {
    GTEST_SKIP() << "cannot make the special file here: " << std::strerror(errno);
  }
  // Taken after prepare, so the special file belongs to the state that must be kept.
  const FolderSnapshot before = Snapshot(dir_.path());
  const RunResult r = RunSfwtool(Args());
  // A run that was killed, say by the time limit, has no status or message worth checking; how
  // says why.
  ASSERT_TRUE(r.finished) << r.how;
  EXPECT_EQ(r.status, c.status);
  EXPECT_TRUE(r.err.starts_with("sfwtool: ")) << r.err;
  // The first newline is also the last character, so err holds a single line ending with a
  // newline.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
  EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  // The whole folder must compare equal: every mode and byte kept, and no temporary file added.
  EXPECT_EQ(Snapshot(dir_.path()), before);
}

// Exit status 1 is a failure while running, and 2 is bad usage or bad key text.
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;
// Only the start of the not-a-container message is fixed, so only that prefix is matched.
constexpr const char* kHeader = "cannot decrypt '";
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kDamagedHeader = "wrong key, not a container, or a damaged header";
constexpr const char* kSizeRule = "size not a multiple of 16 or smaller than the stored length";

INSTANTIATE_TEST_SUITE_P(
    Cases, SfwtoolFailureTest,
    testing::Values(
        FailureCase{"EncryptMissingInput", {"encrypt", "@none.bin", "@out.bin"}, kFailed,
                    kNoSuchFile},
        FailureCase{"DecryptMissingInput", {"decrypt", "@none.sfw", "@out.bin"}, kFailed,
                    "cannot read input"},
        FailureCase{"EncryptOutputInMissingDir", {"encrypt", "@plain.bin", "@nodir/out.bin"},
                    kFailed, "cannot create a temporary file beside output"},
        FailureCase{"DecryptOutputInMissingDir", {"decrypt", "@fw.sfw", "@nodir/out.bin"},
                    kFailed, kNoSuchFile},
        FailureCase{"WrongKey", {"decrypt", "--key", kKey16, "@fw.sfw", "@out.bin"}, kFailed,
                    kDamagedHeader},
        FailureCase{"NotAContainer", {"decrypt", "@plain.bin", "@out.bin"}, kFailed, kHeader},
        FailureCase{"NegativeStoredLength", {"decrypt", "@negative.sfw", "@out.bin"}, kFailed,
                    kDamagedHeader},
        FailureCase{"SizeNotAMultipleOf16", {"decrypt", "@odd.sfw", "@out.bin"}, kFailed,
                    kSizeRule},
        FailureCase{"SmallerThanStoredLength", {"decrypt", "@short.sfw", "@out.bin"}, kFailed,
                    kSizeRule},
        FailureCase{"CutShort", {"decrypt", "@cut.sfw", "@out.bin"}, kFailed,
                    "container cut short"},
        FailureCase{"InputOfTwoGib", {"encrypt", "@big.bin", "@out.bin"}, kFailed,
                    "2 GiB or larger", MakeTwoGibFile},
        FailureCase{"InputIsADirectory", {"decrypt", "@folder", "@out.bin"}, kFailed,
                    "cannot read input", MakeDirectory},
        FailureCase{"InputIsADevice", {"decrypt", "@device", "@out.bin"}, kFailed,
                    "is a character device, not a regular file", MakeDevice},
        // inspect refuses what encrypt and decrypt refuse, with the same line.
        FailureCase{"InspectMissingInput", {"inspect", "@none.sfw"}, kFailed, kNoSuchFile},
        FailureCase{"InspectInputIsADirectory", {"inspect", "@folder"}, kFailed,
                    "is a directory, not a regular file", MakeDirectory},
        FailureCase{"InspectInputIsADevice", {"inspect", "@device"}, kFailed,
                    "is a character device, not a regular file", MakeDevice},
        FailureCase{"OutputIsADirectory", {"decrypt", "@fw.sfw", "@folder"}, kFailed,
                    "is a directory, not a regular file", MakeDirectory},
        FailureCase{"OutputIsAFifo", {"encrypt", "@plain.bin", "@fifo"}, kFailed,
                    "is a FIFO or pipe, not a regular file", MakeFifo},
        FailureCase{"OutputIsADevice", {"decrypt", "@fw.sfw", "@device"}, kFailed,
                    "cannot write output", MakeDevice},
        // Replacing the input with its own result would leave nothing to retry.
        FailureCase{"OutputIsTheInput", {"encrypt", "@plain.bin", "@plain.bin"}, kFailed,
                    "it is the input file"},
        FailureCase{"KeyTooShort",
                    {"decrypt", "--key", "000102030405060708090a0b0c0d0e0", "@fw.sfw", "@out.bin"},
                    kBadUsage, "bad key text"},
        FailureCase{"KeyNotHex",
                    {"encrypt", "--key", "x00102030405060708090a0b0c0d0e0f", "@plain.bin",
                     "@out.bin"},
                    kBadUsage, "bad key text"},
        FailureCase{"NoCommand", {}, kBadUsage, "bad usage"},
        FailureCase{"UnknownCommand", {"frobnicate", "@plain.bin", "@out.bin"}, kBadUsage,
                    "bad usage"},
        FailureCase{"MissingOutput", {"decrypt", "@fw.sfw"}, kBadUsage, "bad usage"},
        FailureCase{"KeyWithoutValue", {"decrypt", "@fw.sfw", "@out.bin", "--key"}, kBadUsage,
                    "bad usage"},
        FailureCase{"UnknownOption", {"encrypt", "-k", "@plain.bin", "@out.bin"}, kBadUsage,
                    "bad usage"}),
    [](const auto& info) { return std::string(info.param.name); });

// What OUT is before a successful run.
enum class OutKind { kMissing, kFile, kLinkToFile, kDanglingLink };

struct ReplaceCase {
  const char* name;
  OutKind kind;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class SfwtoolReplaceTest : public SfwtoolTest, public testing::WithParamInterface<ReplaceCase> {};

// OUT becomes a regular file with the result. A link is replaced as mv
// would replace it: its target keeps every byte. A replaced file keeps its
// permissions; a new one gets what the umask allows.
TEST_P(SfwtoolReplaceTest, OutputBecomesTheResult) {
  const ReplaceCase& c = GetParam();
  // Known bytes, so any write through a link into target.bin shows.
  const Bytes target = FromHex("74 61 72 67 65 74");
  WriteFileBytes(P("plain.bin"), plain_);
  ASSERT_EQ(RunSfwtool({"encrypt", P("plain.bin"), P("fw.sfw")}).status, 0);
  WriteFileBytes(P("target.bin"), target);
  switch (c.kind) {
    case OutKind::kMissing:
      break;
    case OutKind::kFile:
      WriteFileBytes(P("out.bin"), target);
      ASSERT_EQ(chmod(P("out.bin").c_str(), 0640), 0);
      break;
    case OutKind::kLinkToFile:
      // A relative link target resolves from out.bin's folder, so it names target.bin in dir_.
      fs::create_symlink("target.bin", P("out.bin"));
      break;
    case OutKind::kDanglingLink:
      // Must stay dangling: after the run, nowhere.bin may not exist, so the tool did not write
      // through the link.
      fs::create_symlink("nowhere.bin", P("out.bin"));
      break;
  }

  const RunResult r = RunSfwtool({"decrypt", P("fw.sfw"), P("out.bin")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // symlink_status does not follow links, so a link left in place fails this check.
  ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(P("out.bin"))));
  EXPECT_EQ(ReadFileBytes(P("out.bin")), plain_);
  EXPECT_EQ(ReadFileBytes(P("target.bin")), target);
  EXPECT_FALSE(fs::exists(P("nowhere.bin")));

  // The umask can only be read by setting it, so it is set to 0 and restored at once.
  const mode_t mask = umask(0);
  umask(mask);
  // ?: binds looser than &, so a new output gets 0666 & ~mask; with umask 022 that is 0644, and a
  // replaced file keeps 0640.
  const auto expectedMode = static_cast<fs::perms>(c.kind == OutKind::kFile ? 0640 : 0666 & ~mask);
  EXPECT_EQ(fs::status(P("out.bin")).permissions(), expectedMode);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // Exactly these four names: no temporary file is left and no nowhere.bin is created.
  EXPECT_EQ(names, (std::vector<std::string>{"fw.sfw", "out.bin", "plain.bin", "target.bin"}));
}

// One case for each OutKind: nothing, a file, a link to a file and a dangling link.
INSTANTIATE_TEST_SUITE_P(Cases, SfwtoolReplaceTest,
                         testing::Values(ReplaceCase{"NewFile", OutKind::kMissing},
                                         ReplaceCase{"ExistingFile", OutKind::kFile},
                                         ReplaceCase{"LinkToAFile", OutKind::kLinkToFile},
                                         ReplaceCase{"DanglingLink", OutKind::kDanglingLink}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
