// Each injected fault, seen from a host that writes and reads reports.
#include <functional>
#include <optional>

#include "sim_test_support.h"

namespace {

using RR = HidDevice::ReadResult;

// One host action and what it must come to.
struct Step {
  // Chooses which of the fields below the runner looks at; the others keep their defaults.
  bool isWrite;
  std::uint8_t command = 0;  // write
  bool writeOk = true;       // write
  RR read = RR::Ok;          // read
  std::optional<std::uint8_t> status = {};     // read Ok: byte 1
  std::optional<std::uint8_t> error = {};      // read Ok: byte 2
  std::optional<std::uint8_t> firstData = {};  // read Ok: byte 5
};

// Write step; ok set to false means WriteReport must return false.
Step W(std::uint8_t command, bool ok = true) { return {true, command, ok}; }
// Read step with only its result checked, for reads that are not Ok.
Step R(RR result) { return {false, 0, true, result}; }
// Read step that must be Ok; the initializer follows the member order, so status, error and first
// data are checked against bytes 1, 2 and 5.
Step R(std::uint8_t status, std::uint8_t error, std::optional<std::uint8_t> firstData = {}) {
  return {false, 0, true, RR::Ok, status, error, firstData};
}

// Commands whose reports the adapter always answers well: identify (data
// starts with the type, 3) and the first chunk of the block (starts with the
// high byte of PulseMax, 0x3B).
constexpr std::uint8_t kIdentify = 138;
constexpr std::uint8_t kRead = 205;

Report CommandFor(std::uint8_t command) {
  // The read asks for 59 bytes from address 0, the most that BlockCommand places after its header;
  // every other command asks for 4.
  return command == kRead ? BlockCommand(kRead, 0, 59) : BlockCommand(command, 0, 4);
}

// One table row: through CaseName its name becomes the test's name, and through the operator it is
// how the row prints.
struct FaultCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.name; }
  std::function<void(SimFaults&)> arm;
  std::vector<Step> steps;
};

class FaultTest : public SimTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, HostSeesTheFault) {
  // Faults are armed on the fixture's adapter before the first step, so the counts given to the
  // arm calls start from this point.
  GetParam().arm(adapter.Faults());
  int index = 0;
  for (const Step& step : GetParam().steps) {
    // The trace tells which step failed; steps count from 0.
    SCOPED_TRACE("step " + std::to_string(index++));
    if (step.isWrite) {
      EXPECT_EQ(device->WriteReport(CommandFor(step.command)), step.writeOk);
      continue;
    }
    Report answer{};
    // ASSERT stops the case here, so the bytes of a failed or timed-out read are never checked.
    ASSERT_EQ(device->ReadReport(answer, 0), step.read);
    // Only the bytes that a step names are compared.
    if (step.status) {
      EXPECT_EQ(answer[1], *step.status);
    }
    if (step.error) {
      EXPECT_EQ(answer[2], *step.error);
    }
    if (step.firstData) {
      EXPECT_EQ(answer[5], *step.firstData);
    }
  }
}

constexpr int kAlways = SimFaults::kAlways;

// Reads never wait, so an answer that was not sent shows as TimedOut, and a normal answer has
// status 1 and error 0. A failed read loses the answer it would have taken, since the next read
// times out, and reads that find nothing do not use up a read fault.
INSTANTIATE_TEST_SUITE_P(
    Table, FaultTest,
    ::testing::Values(
        FaultCase{"FailNextWrite", [](SimFaults& f) { f.FailWrite(1); },
                  {W(kIdentify, false), R(RR::TimedOut), W(kIdentify), R(1, 0)}},
        FaultCase{"FailSecondWriteOfOneCommand", [](SimFaults& f) { f.FailWrite(2, kRead); },
                  {W(kIdentify), R(1, 0), W(kRead), R(1, 0), W(kIdentify), R(1, 0),
                   W(kRead, false), R(RR::TimedOut), W(kRead), R(1, 0)}},
        FaultCase{"TwoArmedWriteFailuresCountApart",
                  [](SimFaults& f) {
                    f.FailWrite(1);
                    // Each armed failure counts writes from arming on its own: writes 1 and 3
                    // fail, and writes 2 and 4 pass. Had the 3 counted on from the first failure,
                    // write 4 would fail instead.
                    f.FailWrite(3);
                  },
                  {W(kIdentify, false), W(kIdentify), R(1, 0), W(kIdentify, false), W(kIdentify),
                   R(1, 0)}},
        FaultCase{"FailReadOfSecondAnswerLosesIt", [](SimFaults& f) { f.FailRead(2); },
                  {W(kIdentify), R(1, 0), W(kIdentify), R(RR::Failed), R(RR::TimedOut),
                   W(kIdentify), R(1, 0)}},
        FaultCase{"ReadsThatFindNothingDoNotCount", [](SimFaults& f) { f.FailRead(1); },
                  {R(RR::TimedOut), R(RR::TimedOut), W(kIdentify), R(RR::Failed)}},
        FaultCase{"FailReadOfAnswerToOneCommand", [](SimFaults& f) { f.FailRead(1, kRead); },
                  {W(kIdentify), R(1, 0), W(kRead), R(RR::Failed), W(kRead), R(1, 0)}},
        FaultCase{"StatusForNextAnswerOnly", [](SimFaults& f) { f.AnswerStatus(2, 0); },
                  {W(kIdentify), R(2, 0, 3), W(kIdentify), R(1, 0, 3)}},
        FaultCase{"StatusAndErrorForOneCommandAlways",
                  [](SimFaults& f) { f.AnswerStatus(1, 3, kAlways, kRead); },
                  {W(kIdentify), R(1, 0), W(kRead), R(1, 3, 0x3B), W(kRead), R(1, 3)}},
        FaultCase{"StatusForNextTwoAnswers", [](SimFaults& f) { f.AnswerStatus(0, 0, 2); },
                  {W(kIdentify), R(0, 0), W(kRead), R(0, 0), W(kIdentify), R(1, 0)}},
        FaultCase{"SilentAdapter", [](SimFaults& f) { f.Silence(); },
                  {W(kIdentify), R(RR::TimedOut), W(kRead), R(RR::TimedOut), R(RR::TimedOut)}},
        FaultCase{"SilentOnceForOneCommand", [](SimFaults& f) { f.Silence(1, kRead); },
                  {W(kIdentify), R(1, 0), W(kRead), R(RR::TimedOut), W(kRead), R(1, 0, 0x3B)}},
        FaultCase{"LateAnswerShowsAfterOneTimeOut", [](SimFaults& f) { f.AnswerLate(); },
                  {W(kIdentify), R(RR::TimedOut), R(1, 0, 3), R(RR::TimedOut)}},
        // A host that does not drain would take the late identify answer
        // (type 3) for the block's first chunk.
        FaultCase{"LateAnswerIsTakenByTheNextRead", [](SimFaults& f) { f.AnswerLate(); },
                  {W(kIdentify), R(RR::TimedOut), W(kRead), R(1, 0, 3), R(1, 0, 0x3B)}},
        FaultCase{"AnswerTwice", [](SimFaults& f) { f.AnswerTwice(); },
                  {W(kIdentify), R(1, 0, 3), R(1, 0, 3), R(RR::TimedOut), W(kRead),
                   R(1, 0, 0x3B), R(RR::TimedOut)}},
        FaultCase{"ClearDisarmsEverything",
                  [](SimFaults& f) {
                    f.Silence();
                    f.FailWrite(1);
                    // Clear drops both the silence and the write failure, so the next identify
                    // gets its normal answer.
                    f.Clear();
                  },
                  {W(kIdentify), R(1, 0)}}),
    CaseName<FaultCase>);

class FaultEffectTest : public SimTest {
 protected:
  // Write-block command 203, storing 36 bytes of 0x77 at address 59.
  Report WriteChunk() {
    const std::vector<std::uint8_t> bytes(36, 0x77);
    return BlockCommand(203, 59, 36, bytes);
  }
  // Only byte 59 of the block is checked, the first byte the chunk writes.
  bool Stored() const { return adapter.Servo().Block()[59] == 0x77; }
};

// A silenced command never reached the servo; a status fault changes only
// the answer.
TEST_F(FaultEffectTest, SilencedWriteIsNotCarriedOut) {
  // The write itself succeeds, but the command is not carried out.
  adapter.Faults().Silence(1);
  EXPECT_TRUE(Exchange(WriteChunk()).written);
  EXPECT_FALSE(Stored());
}

TEST_F(FaultEffectTest, FailedWriteIsNotCarriedOut) {
  adapter.Faults().FailWrite(1);
  EXPECT_FALSE(Exchange(WriteChunk()).written);
  EXPECT_FALSE(Stored());
  // The failed write leaves no entry in the adapter's log.
  EXPECT_TRUE(adapter.Log().empty());
}

TEST_F(FaultEffectTest, StatusFaultStillCarriesTheCommandOut) {
  // Status byte 0 replaces the normal 1 in the answer, while the chunk is still stored.
  adapter.Faults().AnswerStatus(0, 0);
  const Reply reply = Exchange(WriteChunk());
  EXPECT_EQ(reply.answer[1], 0);
  EXPECT_TRUE(Stored());
}

TEST(SimFaultsTest, RejectsCountsThatMeanNothing) {
  SimFaults faults;
  // A count of 0, and kAlways where a read failure takes a count, are refused with
  // invalid_argument.
  EXPECT_THROW(faults.FailWrite(0), std::invalid_argument);
  EXPECT_THROW(faults.FailRead(SimFaults::kAlways), std::invalid_argument);
  EXPECT_THROW(faults.AnswerLate(0), std::invalid_argument);
  // A rejected call arms nothing.
  EXPECT_TRUE(faults.Empty());
}

}  // namespace
