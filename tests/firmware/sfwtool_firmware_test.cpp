// sfwtool pack and inspect, run as built, and the shipped sample firmware
// flashed on the simulator.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "firmware/firmware_loader.h"
#include "hex_lines.h"
#include "update_harness.h"

namespace {

// A status of -1 means that popen failed or the tool did not exit normally.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Single-quotes for the POSIX shell; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so a'b becomes 'a'\''b'.
std::string Quote(const std::string& s) {
  std::string quoted = "'";
  for (const char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Standard output comes through the pipe; standard error goes to a file in the test's folder,
// which each run overwrites and which is read only after the tool has exited.
ToolRun Sfwtool(const std::vector<std::string>& args, const FirmwareFiles& files) {
  const std::string errPath = (files.Folder() / "stderr.txt").string();
  std::string command = Quote(SFWTOOL_PATH);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>" + Quote(errPath);
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  // WEXITSTATUS is meaningful only when WIFEXITED holds; a signal or an abnormal end reads as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadText(errPath);
  return run;
}

// Pack gets no key, yet a fresh TXAes loads what it wrote, so both must use the same built-in key.
TEST(SfwtoolPack, TheUpdateLoadsWhatPackWrote) {
  FirmwareFiles files;
  const std::vector<std::string> lines = {"@3301SIM K3", "$0000", HexLine(0, Bytes(16))};
  const std::string text = files.Plain(Joined(lines));
  const std::string packed = (files.Folder() / "packed.sfw").string();
  ASSERT_EQ(Sfwtool({"pack", text, packed}, files).status, 0);
  TXAes cipher;
  EXPECT_EQ(LoadFirmwareImage(cipher, packed), lines);
}

// A missing output path and a --key option are both bad usage.
TEST(SfwtoolPack, TakesExactlyTwoPathsAndNoKey) {
  FirmwareFiles files;
  const std::string text = files.Plain("@3301SIM K3\r\n");
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"pack", text}, {"pack", "--key", "00112233445566778899aabbccddeeff", text, "x.sfw"}}) {
    const ToolRun run = Sfwtool(args, files);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("bad usage"), std::string::npos) << run.err;
  }
}

// Only the three type-00 records count as data lines; the lowest address is 0x0040, and the
// highest is 0x0700 + 17 - 1 = 0x0710.
TEST(SfwtoolInspect, ShowsHeaderCountsAndAddressRange) {
  FirmwareFiles files;
  const std::string packed =
      files.Packed(Joined({"@3301SIM K3", "$0001", ":020000040000FA", HexLine(0x0100, Bytes(16)),
                           HexLine(0x0040, Bytes(3)), HexLine(0x0700, Bytes(17)), ":00000001FF"}));
  const ToolRun run = Sfwtool({"inspect", packed}, files);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "header bytes: 33 01\n"
            "model: SIMK3\n"
            "erase lines: 1\n"
            "data lines: 3\n"
            "lowest data address: 0x0040\n"
            "highest data address: 0x0710\n"
            "refused lines: none\n");
}

// Line numbers count from 1; the third line is sound, the fourth has a bad checksum, the fifth
// carries 18 bytes, and any refusal makes the status 1.
TEST(SfwtoolInspect, ListsEveryLineTheUpdateWouldRefuse) {
  FirmwareFiles files;
  const std::string packed =
      files.Packed(Joined({"#33015IM K3", "$00", HexLine(0, Bytes(16)),
                           HexLine(16, Bytes(16), 0, 1), HexLine(32, Bytes(18))}));
  const ToolRun run = Sfwtool({"inspect", packed}, files);
  EXPECT_EQ(run.status, 1);
  const std::string listed = run.out.substr(run.out.find("refused lines:"));
  EXPECT_EQ(listed,
            "refused lines: 4\n"
            "  line 1: header has no \"@\" marker\n"
            "  line 2: erase line without two hexadecimal pairs at positions 2 to 5\n"
            "  line 4: data line checksum does not add up\n"
            "  line 5: data line with more than 17 data bytes\n");
}

// A plain text file is refused outright, with nothing on standard output.
TEST(SfwtoolInspect, AFileThatIsNoContainerFailsWithItsReason) {
  FirmwareFiles files;
  const ToolRun run = Sfwtool({"inspect", files.Plain("@3301SIM K3\r\n")}, files);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_NE(run.err.find("not a container"), std::string::npos) << run.err;
}

// What inspect refuses before it decrypts anything, each with its line on
// standard error and at once (a FIFO without a writer, /dev/zero).
struct RefusedInput {
  const char* name;
  std::function<void(FirmwareFiles& files, const std::string& path)> make;
  std::string reason;  // after "sfwtool: "; PATH stands for the quoted path
};

void PrintTo(const RefusedInput& c, std::ostream* os) { *os << c.name; }

// Each input is refused with a single line on standard error and nothing on standard output.
class SfwtoolInspectRefuses : public ::testing::TestWithParam<RefusedInput> {};

TEST_P(SfwtoolInspectRefuses, WithItsReason) {
  const RefusedInput& c = GetParam();
  FirmwareFiles files;
  const std::string path = (files.Folder() / "input.sfw").string();
  c.make(files, path);
  const ToolRun run = Sfwtool({"inspect", path}, files);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty()) << run.out;
  std::string expected = "sfwtool: " + c.reason + "\n";
  // The placeholder is replaced by the path in single quotes.
  expected.replace(expected.find("PATH"), 4, "'" + path + "'");
  EXPECT_EQ(run.err, expected);
}

// A container of exactly the bound whose header claims a text longer than
// any container within the bound can hold.
void LongerThanTheBound(FirmwareFiles& files, const std::string& path) {
  // A text of exactly the text bound packs into a container of exactly the file bound.
  std::string text = "@3301SIM K3\r\n";
  text.resize(kMaxFirmwareTextSize, 'x');
  std::filesystem::rename(files.Packed(text, "bound.sfw"), path);
  // The first 16-byte block is decrypted, its first four bytes are set to the claimed length low
  // byte first, and it is encrypted again and written back, so the size stays within the bound.
  std::fstream container(path, std::ios::binary | std::ios::in | std::ios::out);
  std::uint8_t header[16];
  container.read(reinterpret_cast<char*>(header), 16);
  TXAes cipher;
  const auto key = FirmwareKey();
  std::uint8_t plain[16];
  ASSERT_TRUE(cipher.AESDecBlk(header, plain, key.data()));
  // Eight bytes over the text bound, which the message gives as 1048560, 16 below the file bound
  // of 1048576.
  const std::uint32_t claimed = kMaxFirmwareTextSize + 8;
  for (int i = 0; i < 4; ++i) plain[i] = static_cast<std::uint8_t>(claimed >> (8 * i));
  ASSERT_TRUE(cipher.AESEncBlk(plain, header, key.data()));
  container.seekp(0);
  container.write(reinterpret_cast<const char*>(header), 16);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, SfwtoolInspectRefuses,
    ::testing::Values(
        RefusedInput{"Oversized",
                     [](FirmwareFiles&, const std::string& path) {
                       { std::ofstream create(path); }
                       // 48 << 20 = 50331648, the size named in the expected message; resize_file
                       // makes it without writing the bytes.
                       std::filesystem::resize_file(path, 48u << 20);
                     },
                     "input PATH is 50331648 bytes; a firmware file is at most 1048576 bytes"},
        RefusedInput{"AFifoWithoutAWriter",
                     [](FirmwareFiles&, const std::string& path) { mkfifo(path.c_str(), 0600); },
                     "cannot read input PATH: is a FIFO or pipe, not a regular file"},
        RefusedInput{"DevZeroBehindASymlink",
                     [](FirmwareFiles&, const std::string& path) {
                       std::filesystem::create_symlink("/dev/zero", path);
                     },
                     "cannot read input PATH: is a character device, not a regular file"},
        RefusedInput{"AStoredLengthAboveTheBound", LongerThanTheBound,
                     "stored length over 1048560 bytes: PATH"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleFirmware, ThePackedSampleFlashesTheSimulatedServo) {
  const std::vector<std::string> lines = SplitLines(ReadText(SAMPLE_FIRMWARE_TEXT));
  UpdateHarness h;
  h.Ready();
  h.ui.file = SAMPLE_FIRMWARE_SFW;
  h.update.imgUPFClick();
  ASSERT_EQ(h.ui.memo.back(), "Success Update!");
  std::size_t checked = 0;
  const SimBootLoader::Memory& flash = h.BootLoader().Flash();
  for (const std::string& line : lines) {
    if (!IsDataLine(line)) continue;
    const Record record = *BuildDataRecord(line);
    // The address is big-endian in bytes 2 and 3; the data starts at byte 5, after the type byte.
    const std::size_t address = (record.bytes[2] << 8) | record.bytes[3];
    for (int i = 0; i < record.bytes[1]; ++i, ++checked)
      ASSERT_EQ(flash[address + i], record.bytes[5 + i]) << address + i;
  }
  // The sample's data records add up to 2048 bytes, each compared with flash.
  EXPECT_EQ(checked, 2048u);
}

}  // namespace
