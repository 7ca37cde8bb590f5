/*
 * Drives the Read, Write and Default commands (imgReadClick, img5Click,
 * vgcrnrbtnCornerButton9Click) against a simulated adapter and servo. It checks the
 * ProcedureOutcome each returns, the memo lines it adds, the command bytes sent and the pauses
 * taken. Each test first brings the link to a found servo through Ready, then injects faults
 * through SimFaults or changes link state, so every check sees only the command under test. Read
 * identifies with 138 and reads the block in two 205 chunks. Write reads both chunks, merges the
 * editor values and writes two 203 chunks. Default is a single exchange.
 */
#include <gtest/gtest.h>

#include <functional>

#include "link/reply_wait.h"
#include "link_harness.h"

namespace {

using Kind = LinkState::Kind;
using Lines = std::vector<std::string>;

// Fixture whose Ready clears the memo, label order and shown list left over from finding the
// servo, so expectations count only what the command itself adds; labels and pageSelections are
// kept.
class CommandsTest : public ::testing::Test {
 protected:
  void Ready(int kind) {
    h.ReadyWithServo(kind);
    h.ui.memo.clear();
    h.ui.labelOrder.clear();
    h.ui.shown.clear();
  }
  LinkHarness h;
};

// --- Read -------------------------------------------------------------------

TEST_F(CommandsTest, ReadOfAKind3ServoShowsItsIdentityAndBlock) {
  Ready(3);
  h.ui.labels.clear();
  SimServo& servo = h.adapter->Servo();
  // Made in April 2020, which is before May 2020, so DefaultAllowed is false and the Default
  // button stays off; the bytes 20/4/2 print as 2020/4/2.
  servo.SetProduction({20, 4, 2});
  EXPECT_EQ(h.commands.imgReadClick(), ProcedureOutcome::Success());
  EXPECT_EQ(h.ui.memo, Lines{"Success read parameter!"});
  // One identify (138), then the block in two chunks (205 twice); four pauses of 25 ms are taken
  // across these three exchanges.
  EXPECT_EQ(h.SentCommands(), (std::vector<int>{138, 205, 205}));
  EXPECT_EQ(h.pauses, (std::vector<int>{25, 25, 25, 25}));
  EXPECT_EQ(h.ui.labels[IdentityLabel::Manufacture3], "Manufacture: 2020/4/2");
  EXPECT_FALSE(h.ui.defaultEnabled);
  ASSERT_EQ(h.ui.shown.size(), 1u);
  EXPECT_EQ(h.ui.shown[0].second, servo.Block());
  EXPECT_EQ(h.BlockImage, ParameterBlock{}) << "Read does not touch the block image";
  // Ready does not clear pageSelections, so the 1 here is the selection made while finding the
  // servo, and Read adds none.
  EXPECT_EQ(h.ui.pageSelections, 1) << "Read selects no page";
}

TEST_F(CommandsTest, ReadOfAKind4ServoSetsOnlyTheKind3FirmwareLabel) {
  Ready(4);
  // Version 1,2,3 prints as V010203 on the Kind3 firmware label even for a Kind4 servo, while the
  // Kind4 label keeps its earlier text.
  h.adapter->Servo().SetVersion({1, 2, 3});
  const auto labels = h.ui.labels;
  h.commands.imgReadClick();
  EXPECT_EQ(h.ui.memo, Lines{"Success read parameter!"});
  EXPECT_EQ(h.ui.labelOrder, std::vector<IdentityLabel>{IdentityLabel::Firmware3});
  EXPECT_EQ(h.ui.labels[IdentityLabel::Firmware3], "Firmware: V010203");
  EXPECT_EQ(h.ui.labels[IdentityLabel::Firmware4], labels.at(IdentityLabel::Firmware4));
  EXPECT_FALSE(h.ui.defaultEnabled);
  EXPECT_EQ(h.link.ServoKind, Kind::Kind4) << "accepted whatever its second version byte";
}

TEST_F(CommandsTest, ReadOfAKind2ServoOnlySetsItsKindAndFirmware) {
  Ready(3);
  // Swaps in a kind 2 servo after the link has found kind 3, with no poll tick in between, so only
  // Read learns of the change.
  h.adapter->PlugServo(SimServo(2));
  // Identified and read, though nothing is said and nothing is shown.
  EXPECT_EQ(h.commands.imgReadClick(), ProcedureOutcome::Success());
  EXPECT_TRUE(h.ui.memo.empty());
  EXPECT_EQ(h.link.ServoKind, Kind::Kind2);
  EXPECT_TRUE(h.ui.shown.empty());
  EXPECT_EQ(h.SentCommands(), (std::vector<int>{138, 205, 205}));
}

TEST_F(CommandsTest, ReadThatIdentifiesNoServoResetsTheIdentity) {
  Ready(3);
  // A second version byte of 2 on a kind 3 servo is an answer that names no servo, as the type 3
  // case of NoServoTest in the poll tests also shows.
  h.adapter->Servo().SetVersion({2, 2, 0});
  h.commands.imgReadClick();
  EXPECT_EQ(h.ui.memo, Lines{"Error 02:Please check connect of module!"});
  EXPECT_EQ(h.link.ServoKind, Kind::None);
  EXPECT_EQ(h.link.ServoName, "");
  // All six identity labels are rewritten in this order, each to its prefix with an empty value.
  EXPECT_EQ(h.ui.labelOrder,
            (std::vector<IdentityLabel>{IdentityLabel::Firmware3, IdentityLabel::Firmware4,
                                        IdentityLabel::Name3, IdentityLabel::Name4,
                                        IdentityLabel::Manufacture3, IdentityLabel::Manufacture4}));
  EXPECT_EQ(h.ui.labels[IdentityLabel::Name3], "Servo Name: ");
  EXPECT_EQ(h.ui.labels[IdentityLabel::Firmware4], "Firmware: ");
}

// One Read fault: how it is injected, the memo expected, the kind left in the link and the step
// the outcome reports.
struct ReadFault {
  const char* name;
  std::function<void(SimFaults&)> inject;
  Lines memo;
  Kind kind;
  Step step;  // where the outcome says it failed
};

class ReadFaultTest : public CommandsTest, public ::testing::WithParamInterface<ReadFault> {};

TEST_P(ReadFaultTest, EachFailingExchangeGivesItsLine) {
  Ready(3);
  GetParam().inject(h.adapter->Faults());
  EXPECT_EQ(h.commands.imgReadClick(), ProcedureOutcome::FailedAt(GetParam().step));
  EXPECT_EQ(h.ui.memo, GetParam().memo);
  EXPECT_EQ(h.link.ServoKind, GetParam().kind);
  EXPECT_TRUE(h.ui.shown.empty());
}

// FailRead(2) and the faults filtered to 205 let identify succeed first, so the kind is already
// Kind3 when the block read fails; faults on the first exchange leave Kind::None.
INSTANTIATE_TEST_SUITE_P(
    Faults, ReadFaultTest,
    ::testing::Values(
        ReadFault{"IdentifyFails", [](SimFaults& f) { f.FailRead(1); },
                  {"Error 02:Please check connect of module!"}, Kind::None, Step::Identify},
        ReadFault{"IdentifySilent", [](SimFaults& f) { f.Silence(1); },
                  {"Error 02:Please check connect of module!"}, Kind::None, Step::Identify},
        ReadFault{"FirstBlockChunkFails", [](SimFaults& f) { f.FailRead(2); },
                  {"Error 03:Can't read parameter!"}, Kind::Kind3, Step::ReadParameters},
        ReadFault{"SecondBlockChunkHasAnError", [](SimFaults& f) { f.AnswerStatus(1, 5, 1, std::uint8_t{205}); f.AnswerStatus(1, 0, 1, std::uint8_t{205}); },
                  {"Error 03:Can't read parameter!"}, Kind::Kind3, Step::ReadParameters},
        ReadFault{"BlockSilent", [](SimFaults& f) { f.Silence(1, std::uint8_t{205}); },
                  {"Error 03:Can't read parameter!"}, Kind::Kind3, Step::ReadParameters}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Write ------------------------------------------------------------------

TEST_F(CommandsTest, WriteSendsTheServosOwnBlockWithTheEditorsValues) {
  Ready(3);
  // The servo's block before the write; the result must be this block with only the two edited
  // offsets changed.
  ParameterBlock before = h.adapter->Servo().Block();
  h.ui.editor = {{block_offset::Angle1, 0x33}, {block_offset::L1Pwm, 0x59}};
  h.BlockImage.fill(0x77);  // whatever it held must not reach the servo
  EXPECT_EQ(h.commands.img5Click(), ProcedureOutcome::Success());
  EXPECT_EQ(h.ui.memo, Lines{"Success write parameter!"});
  ParameterBlock expected = before;
  expected[block_offset::Angle1] = 0x33;
  expected[block_offset::L1Pwm] = 0x59;
  EXPECT_EQ(h.adapter->Servo().Block(), expected);
  // BlockImage was filled with 0x77, so ending equal to expected shows Write replaced it with the
  // block it read and edited.
  EXPECT_EQ(h.BlockImage, expected);
  // Both 205 reads of the servo's own block come before the two 203 writes.
  EXPECT_EQ(h.SentCommands(), (std::vector<int>{205, 205, 203, 203}));
  EXPECT_TRUE(h.ui.shown.empty()) << "the editor is not refreshed";
}

TEST_F(CommandsTest, WriteOfAKind2ServoSendsItsBlockBackUnchanged) {
  Ready(3);
  // The kind 2 servo is read first so the link holds Kind2 before Write runs.
  h.adapter->PlugServo(SimServo(2));
  h.commands.imgReadClick();
  const ParameterBlock before = h.adapter->Servo().Block();
  // An edit that Write must ignore for a kind 2 servo.
  h.ui.editor = {{block_offset::Angle1, 0x33}};
  // Clears the Read's traffic so Sent holds only Write's four reports.
  h.adapter->ClearLog();
  h.commands.img5Click();
  EXPECT_EQ(h.ui.memo.back(), "Success write parameter!");
  EXPECT_EQ(h.adapter->Servo().Block(), before);
  const std::vector<Report> sent = h.Sent();
  ASSERT_EQ(sent.size(), 4u);
  // The block travels as 59 bytes in the third report and the remaining 36 in the fourth, each
  // starting at byte 5, 95 bytes in all.
  for (int i = 0; i < 59; ++i) EXPECT_EQ(sent[2][5 + i], before[i]);
  for (int i = 0; i < 36; ++i) EXPECT_EQ(sent[3][5 + i], before[59 + i]);
}

struct WriteFault {
  const char* name;
  std::function<void(SimFaults&)> inject;
  const char* line;
  // Whether BlockImage differs from all zeros afterwards, that is, whether Write got far enough to
  // store the merged block.
  bool blockImageChanged;
  Step step;
};

class WriteFaultTest : public CommandsTest, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(WriteFaultTest, EachFailingExchangeGivesItsLine) {
  Ready(3);
  h.ui.editor = {{block_offset::Angle1, 0x33}};
  GetParam().inject(h.adapter->Faults());
  EXPECT_EQ(h.commands.img5Click(), ProcedureOutcome::FailedAt(GetParam().step));
  EXPECT_EQ(h.ui.memo, Lines{GetParam().line});
  // BlockImage is all zeros after Ready, so any change means Write stored the merged block before
  // the failing exchange.
  EXPECT_EQ(h.BlockImage != ParameterBlock{}, GetParam().blockImageChanged);
}

// Read failures give Error 04 and leave the image untouched; write failures, filtered to 203, give
// Error 06 after the image was already stored.
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaultTest,
    ::testing::Values(
        WriteFault{"FirstReadChunk", [](SimFaults& f) { f.FailRead(1); },
                   "Error 04:Can't read parameter!", false, Step::ReadParameters},
        WriteFault{"SecondReadChunkError", [](SimFaults& f) { f.AnswerStatus(1, 0); f.AnswerStatus(1, 2); },
                   "Error 04:Can't read parameter!", false, Step::ReadParameters},
        WriteFault{"FirstWriteChunk", [](SimFaults& f) { f.FailWrite(1, std::uint8_t{203}); },
                   "Error 06:Can't write parameter!", true, Step::WriteParameters},
        WriteFault{"SecondWriteChunkStatus0", [](SimFaults& f) { f.AnswerStatus(0, 0, 1, std::uint8_t{203}); },
                   "Error 06:Can't write parameter!", true, Step::WriteParameters},
        WriteFault{"WriteSilent", [](SimFaults& f) { f.Silence(1, std::uint8_t{203}); },
                   "Error 06:Can't write parameter!", true, Step::WriteParameters}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, AWriteAnswerWithAnErrorByteStillCounts) {
  Ready(3);
  // Changes the status of the answer to a 203 write; Write still reports success, so this answer
  // is not treated as a failure.
  h.adapter->Faults().AnswerStatus(1, 3, 2, std::uint8_t{203});
  h.commands.img5Click();
  EXPECT_EQ(h.ui.memo, Lines{"Success write parameter!"});
}

// --- Default ----------------------------------------------------------------

TEST_F(CommandsTest, DefaultRestoresTheFactoryBlock) {
  Ready(3);
  ParameterBlock changed = h.adapter->Servo().Block();
  // Flipping every bit of Angle1 makes the block surely differ from the factory block before
  // Default runs.
  changed[block_offset::Angle1] ^= 0xFF;
  h.adapter->Servo().SetBlock(changed);
  EXPECT_EQ(h.commands.vgcrnrbtnCornerButton9Click(), ProcedureOutcome::Success());
  EXPECT_EQ(h.ui.memo, Lines{"Success to default!"});
  EXPECT_EQ(h.adapter->Servo().Block(), h.adapter->Servo().FactoryBlock());
  // Default is one report with 90 as its command byte and 1 in byte 4, and its answer is waited
  // for with the slow wait.
  ASSERT_EQ(h.Sent().size(), 1u);
  EXPECT_EQ(h.Sent()[0][1], 90);
  EXPECT_EQ(h.Sent()[0][4], 1);
  EXPECT_EQ(h.adapter->Reads().back().waitMs, reply_wait::kSlowMs);
}

TEST_F(CommandsTest, DefaultFailuresAllSayTheSame) {
  Ready(3);
  const ProcedureOutcome failed = ProcedureOutcome::FailedAt(Step::RestoreDefaults);
  // Three failures in turn: an unexpected answer byte, a failed read and no answer; each ends at
  // RestoreDefaults with the same line.
  h.adapter->Servo().SetRestoreAnswer(0x55);
  EXPECT_EQ(h.commands.vgcrnrbtnCornerButton9Click(), failed);
  h.adapter->Faults().FailRead(1);
  EXPECT_EQ(h.commands.vgcrnrbtnCornerButton9Click(), failed);
  h.adapter->Faults().Silence(1);
  EXPECT_EQ(h.commands.vgcrnrbtnCornerButton9Click(), failed);
  EXPECT_EQ(h.ui.memo, Lines(3, "Error! Can't set default!"));
}

// --- Refusals -----------------------------------------------------------------

struct Refusal {
  const char* name;
  std::function<void(LinkHarness&)> arrange;
  Lines memo;  // Read, Write, Default in turn
};

class RefusalTest : public CommandsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, CommandsRefuseWithoutAnyExchange) {
  Ready(3);
  // The log is cleared after arranging, so traffic from the arranging step is not counted as an
  // exchange.
  GetParam().arrange(h);
  h.adapter->ClearLog();
  // All three commands stop at LinkCheck; Read and Write each add a line while Default adds none,
  // which is why each memo holds two lines.
  const ProcedureOutcome refused = ProcedureOutcome::RefusedAt(Step::LinkCheck);
  EXPECT_EQ(h.commands.imgReadClick(), refused);
  EXPECT_EQ(h.commands.img5Click(), refused);
  EXPECT_EQ(h.commands.vgcrnrbtnCornerButton9Click(), refused);
  EXPECT_EQ(h.ui.memo, GetParam().memo);
  EXPECT_TRUE(h.Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    States, RefusalTest,
    ::testing::Values(
        Refusal{"PollBusy", [](LinkHarness& h) { h.link.PollBusy = true; },
                {"Error 01:Please check connect of module!", "Error 05:Please check connect or module"}},
        Refusal{"AdapterNotReady", [](LinkHarness& h) { h.link.AdapterReady = false; },
                {"Error 01:Please check connect of module!", "Error 05:Please check connect or module"}},
        Refusal{"AdapterPulled", [](LinkHarness& h) { h.UnplugAdapter(); h.ui.memo.clear(); },
                {"Error 01:Please check connect of module!", "Error 05:Please check connect or module"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandsTest, WriteWithNoServoKindIsRefused) {
  Ready(3);
  // Forcing Kind::None while the adapter stays ready makes Write refuse on the servo kind alone.
  h.link.ServoKind = Kind::None;
  h.adapter->ClearLog();
  h.commands.img5Click();
  EXPECT_EQ(h.ui.memo, Lines{"Error 05:Please check connect or module"});
  EXPECT_TRUE(h.Sent().empty());
}

TEST_F(CommandsTest, ASilentAdapterEndsEveryCommandWithItsErrorAfterBoundedWaits) {
  Ready(3);
  h.adapter->Faults().Silence();
  h.commands.imgReadClick();
  h.commands.img5Click();
  h.commands.vgcrnrbtnCornerButton9Click();
  EXPECT_EQ(h.ui.memo, (Lines{"Error 02:Please check connect of module!",
                              "Error 05:Please check connect or module",
                              "Error! Can't set default!"}));
  // Every read across all three commands waits no longer than kSlowMs, so a mute adapter cannot
  // hold a command indefinitely.
  for (const RecordedRead& read : h.adapter->Reads()) EXPECT_LE(read.waitMs, reply_wait::kSlowMs);
}

}  // namespace
