// The adapter's answers to each command, as the host's transaction layer
// and poll send them.
#include <functional>
#include <numeric>

#include "sim/factory_blocks.h"
#include "sim_test_support.h"

namespace {

// Copies n bytes of block starting at from; each caller here keeps from + n within the block.
std::vector<std::uint8_t> Slice(const ParameterBlock& block, std::size_t from, std::size_t n) {
  return {block.begin() + from, block.begin() + from + n};
}

// Gives n consecutive byte values from first, so Pattern(36, 0x40) runs 0x40 up to 0x63; a
// distinct value per position makes a misplaced write show.
std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t first) {
  std::vector<std::uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

// The factory kind-3 block the servo is expected to hold at the start, used both for the read
// answers and to prove a refused write or a restore left it as it was.
const ParameterBlock kFactory3 = SimFactoryBlock(3);
const std::vector<std::uint8_t> kChunk36 = Pattern(36, 0x40);

// One command and the whole answer it must get: status at byte 1, error at byte 2 and data from
// byte 5; setup runs before the exchange and check after it.
struct ProtocolCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const ProtocolCase& c) { return os << c.name; }
  std::function<void(SimAdapter&)> setup;  // may be empty
  Report command;
  std::uint8_t status;
  std::uint8_t error;
  std::vector<std::uint8_t> data;  // the answer's data bytes from byte 5
  std::function<void(SimAdapter&)> check = {};  // may be empty
};

// SimTest supplies the connected adapter and the Exchange helper; the parameter supplies one case.
class AdapterProtocolTest : public SimTest, public ::testing::WithParamInterface<ProtocolCase> {};

TEST_P(AdapterProtocolTest, AnswersOnceAsTheProtocolSays) {
  const ProtocolCase& c = GetParam();
  if (c.setup) c.setup(adapter);
  // Exchange writes the command and reads one answer; both must succeed before any answer byte is
  // looked at.
  const Reply reply = Exchange(c.command);
  ASSERT_TRUE(reply.written);
  ASSERT_EQ(reply.read, HidDevice::ReadResult::Ok);
  EXPECT_EQ(reply.answer[0], 4) << "input report ID";
  EXPECT_EQ(reply.answer[1], c.status) << "status";
  EXPECT_EQ(reply.answer[2], c.error) << "error";
  EXPECT_EQ(AnswerData(reply.answer, c.data.size()), c.data);
  // A second queued answer would be read as the answer to the next command, so the adapter must
  // have nothing left after this one.
  EXPECT_EQ(adapter.PendingAnswers(), 0u) << "exactly one answer per command";
  if (c.check) c.check(adapter);
}

void ModeZero(SimAdapter& a) { a.SetMode(0); }
std::function<void(SimAdapter&)> ExpectMode(std::uint8_t mode) {
  return [mode](SimAdapter& a) { EXPECT_EQ(a.Mode(), mode); };
}

// Reads the mode block of a separate, fresh adapter, so the expected bytes are its starting state
// and never what the adapter under test has already changed.
std::vector<std::uint8_t> ModeBlockSlice(std::size_t from, std::size_t n) {
  SimAdapter probe("probe", "");
  const auto& block = probe.ModeBlockBytes();
  return {block.begin() + from, block.begin() + from + n};
}

// Command 145 reads the 32-byte mode block; 16 + 17 = 33 reaches past it and a zero-length read is
// refused, both with status 0 and no data.
INSTANTIATE_TEST_SUITE_P(
    ModeBlock, AdapterProtocolTest,
    ::testing::Values(
        ProtocolCase{"ReadWholeBlockStartsWithModeOne", {}, BlockCommand(145, 0, 32), 1, 0,
                     ModeBlockSlice(0, 32)},
        ProtocolCase{"ReadPartAtAddress", {}, BlockCommand(145, 30, 2), 1, 0,
                     ModeBlockSlice(30, 2)},
        ProtocolCase{"ReadPastBlockRefused", {}, BlockCommand(145, 16, 17), 0, 0, {}},
        ProtocolCase{"ReadOfZeroBytesRefused", {}, BlockCommand(145, 0, 0), 0, 0, {}},
        ProtocolCase{"ModeZeroReadsZero", ModeZero, BlockCommand(145, 0, 1), 1, 0, {0}},
        ProtocolCase{"ModeTwoReadsTwo", [](SimAdapter& a) { a.SetMode(2); },
                     BlockCommand(145, 0, 1), 1, 0, {2}},
        // The adapter check writes the block it read back to address 256.
        ProtocolCase{"BlockWriteAt256SwitchesZeroToOne", ModeZero,
                     BlockCommand(144, 256, 32, ModeBlockSlice(0, 32)), 1, 0, {},
                     [](SimAdapter& a) {
                       // The write puts the read-back block at address 256, whose first byte is 1,
                       // so the mode becomes 1; bytes 1 to 31 must match the fresh block too.
                       EXPECT_EQ(a.Mode(), 1);
                       EXPECT_EQ(std::vector<std::uint8_t>(a.ModeBlockBytes().begin() + 1,
                                                           a.ModeBlockBytes().end()),
                                 ModeBlockSlice(1, 31))
                           << "the rest of the block stays";
                     }},
        ProtocolCase{"SwitchThatDoesNotTakeStillAnswersOk",
                     [](SimAdapter& a) {
                       // With the switch set not to take, the write still answers status 1, and
                       // only the mode check after it shows that nothing changed.
                       a.SetMode(0);
                       a.SetModeSwitchTakes(false);
                     },
                     BlockCommand(144, 256, 32), 1, 0, {}, ExpectMode(0)},
        ProtocolCase{"BareReportWithZeroSwitchesToZero", {}, BareModeCommand(0), 1, 0, {},
                     ExpectMode(0)},
        ProtocolCase{"BareReportWithOneSwitchesBack", ModeZero, BareModeCommand(1), 1, 0, {},
                     ExpectMode(1)},
        ProtocolCase{"ModeWriteOfTwoRefused", ModeZero, BareModeCommand(2), 0, 0, {},
                     ExpectMode(0)}),
    CaseName<ProtocolCase>);

// Command 138 answers four bytes: the servo's type byte, then its three version bytes, as the
// SetVersionAndTypeByte case shows with 9 followed by 0x07, 0x02, 0x30.
INSTANTIATE_TEST_SUITE_P(
    Identify, AdapterProtocolTest,
    ::testing::Values(
        ProtocolCase{"KindThree", {}, BlockCommand(138, 0, 4), 1, 0, {3, 0x02, 0x01, 0x1F}},
        ProtocolCase{"KindFour", [](SimAdapter& a) { a.Servo().SetKind(4); },
                     BlockCommand(138, 0, 4), 1, 0, {4, 0x02, 0x01, 0x1F}},
        ProtocolCase{"KindTwo", [](SimAdapter& a) { a.PlugServo(SimServo(2)); },
                     BlockCommand(138, 0, 4), 1, 0, {2, 0x01, 0x01, 0x10}},
        ProtocolCase{"SetVersionAndTypeByte",
                     [](SimAdapter& a) {
                       a.Servo().SetVersion({0x07, 0x02, 0x30});
                       a.Servo().SetTypeByte(9);
                     },
                     BlockCommand(138, 0, 4), 1, 0, {9, 0x07, 0x02, 0x30}},
        ProtocolCase{"NoServoAnswersErrorOne", [](SimAdapter& a) { a.UnplugServo(); },
                     BlockCommand(138, 0, 4), 1, 1, {0, 0, 0, 0}},
        ProtocolCase{"NoServoAnswerIsConfigurable",
                     [](SimAdapter& a) {
                       // SetNoServoAnswer sets the status and error given with no servo: here
                       // status 2 and error 0 instead of status 1 and error 1.
                       a.UnplugServo();
                       a.SetNoServoAnswer(2, 0);
                     },
                     BlockCommand(138, 0, 4), 2, 0, {}}),
    CaseName<ProtocolCase>);

// Checks that the servo block holds bytes from offset from; bytes is captured by value because the
// lambda is run after this call has returned.
std::function<void(SimAdapter&)> ExpectBlockBytes(std::size_t from, std::vector<std::uint8_t> bytes) {
  return [from, bytes](SimAdapter& a) {
    EXPECT_EQ(Slice(a.Servo().Block(), from, bytes.size()), bytes);
  };
}
// In the cases below, 60 + 36 = 96 ends past the 95 bytes and a 60-byte read is refused even at 0,
// so 59 is the largest read accepted; command 205 reads and 203 writes.
void ExpectBlockUnchanged(SimAdapter& a) { EXPECT_EQ(a.Servo().Block(), kFactory3); }

// The host moves the 95-byte block in chunks of 59 and 36.
INSTANTIATE_TEST_SUITE_P(
    ParameterBlock, AdapterProtocolTest,
    ::testing::Values(
        ProtocolCase{"ReadFirstChunk", {}, BlockCommand(205, 0, 59), 1, 0, Slice(kFactory3, 0, 59)},
        ProtocolCase{"ReadSecondChunk", {}, BlockCommand(205, 59, 36), 1, 0,
                     Slice(kFactory3, 59, 36)},
        ProtocolCase{"ReadLastByte", {}, BlockCommand(205, 94, 1), 1, 0, Slice(kFactory3, 94, 1)},
        ProtocolCase{"ReadPastEndRefused", {}, BlockCommand(205, 60, 36), 0, 0, {}},
        ProtocolCase{"ReadFarAddressRefused", {}, BlockCommand(205, 0xFFF0, 20), 0, 0, {}},
        ProtocolCase{"ReadOfZeroBytesRefused", {}, BlockCommand(205, 0, 0), 0, 0, {}},
        ProtocolCase{"ReadOfSixtyBytesRefused", {}, BlockCommand(205, 0, 60), 0, 0, {}},
        ProtocolCase{"ReadWithoutServo", [](SimAdapter& a) { a.UnplugServo(); },
                     BlockCommand(205, 0, 59), 1, 1, {}},
        ProtocolCase{"WriteSecondChunk", {}, BlockCommand(203, 59, 36, kChunk36), 1, 0, {},
                     ExpectBlockBytes(59, kChunk36)},
        ProtocolCase{"WriteOneByteInTheMiddle", {}, BlockCommand(203, 37, 1, kChunk36), 1, 0, {},
                     [](SimAdapter& a) {
                       // Writing one byte at 37 takes only the first data byte, kChunk36[0], and
                       // leaves every other byte at its factory value.
                       ParameterBlock expected = kFactory3;
                       expected[37] = kChunk36[0];
                       EXPECT_EQ(a.Servo().Block(), expected);
                     }},
        ProtocolCase{"WritePastEndRefusedAndNothingStored", {},
                     BlockCommand(203, 60, 36, kChunk36), 0, 0, {}, ExpectBlockUnchanged},
        ProtocolCase{"WriteWithoutServo", [](SimAdapter& a) { a.UnplugServo(); },
                     BlockCommand(203, 0, 36, kChunk36), 1, 1, {}, ExpectBlockUnchanged}),
    CaseName<ProtocolCase>);

// Changes two bytes so the block differs from kFactory3, giving restore something to undo.
void Scribble(SimAdapter& a) {
  ParameterBlock changed = a.Servo().Block();
  changed[4] = 33;
  changed[18] = 101;
  a.Servo().SetBlock(changed);
}

// Command 90 restores the factory block and answers 0xAA; when the servo answers 0x55 that answer
// passes through and the block keeps the scribbled bytes.
INSTANTIATE_TEST_SUITE_P(
    RestoreAndOthers, AdapterProtocolTest,
    ::testing::Values(
        ProtocolCase{"RestoreAnswersAaAndRestores", Scribble, BlockCommand(90, 0, 1), 1, 0, {0xAA},
                     ExpectBlockUnchanged},
        ProtocolCase{"RestoreRefusedByServoKeepsBlock",
                     [](SimAdapter& a) {
                       Scribble(a);
                       a.Servo().SetRestoreAnswer(0x55);
                     },
                     BlockCommand(90, 0, 1), 1, 0, {0x55},
                     [](SimAdapter& a) { EXPECT_NE(a.Servo().Block(), kFactory3); }},
        ProtocolCase{"RestoreWithoutServo", [](SimAdapter& a) { a.UnplugServo(); },
                     BlockCommand(90, 0, 1), 1, 1, {0}},
        ProtocolCase{"UnknownCommandRefused", {}, BlockCommand(0x42, 0, 4), 0, 0, {}},
        // A boot query in the block form carries no guard bytes: refused.
        ProtocolCase{"BootQueryWithoutItsGuardRefused", {}, BlockCommand(128, 0, 4), 0, 0, {}}),
    CaseName<ProtocolCase>);

}  // namespace
