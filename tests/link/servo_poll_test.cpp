/*
 * Drives the poll tick tmr1Timer against a simulated adapter and checks how it finds, announces,
 * refreshes and loses a servo. It checks the identify report sent, memo lines, identity labels,
 * the page chosen and the Default button. Each tick sends its own identify; on a first good answer
 * the tick announces the servo and reads the block, which fills the name, date and editor.
 * PollBusy stays set when an exchange of the tick fails and is cleared when a tick completes or
 * finds no ready adapter.
 */
#include <gtest/gtest.h>

#include "link/reply_wait.h"
#include "link_harness.h"

namespace {

using Kind = LinkState::Kind;

class PollTest : public ::testing::Test {
 protected:
  // Plugs the adapter, then clears memo, log and pauses so each test counts only its own ticks.
  PollTest() {
    h.PlugAdapter();
    h.ui.memo.clear();
    h.adapter->ClearLog();
    h.pauses.clear();
  }
  // A servo answering version 02 01 1F, named AB*C with a zero byte after it (shown as AB C), and
  // made 2021/1/9, late enough for Default on kind 3.
  SimServo Servo(int kind) {
    SimServo servo(kind);
    servo.SetVersion({0x02, 0x01, 0x1F});
    servo.SetName(std::string_view("AB*C\0XYZ", 8));
    servo.SetProduction({21, 1, 9});
    return servo;
  }
  LinkHarness h;
};

TEST_F(PollTest, ATickSendsAZeroedIdentifyOfItsOwn) {
  h.io.CommandReport.fill(0xEE);  // stale bytes of the shared buffer must not leak in
  h.poll.tmr1Timer();
  ASSERT_EQ(h.Sent().size(), 1u);
  // Only byte 0 (4), byte 1 (138, identify) and byte 4 (4) are set; every other byte must be zero.
  Report expected{};
  expected[0] = 4;
  expected[1] = 138;
  expected[4] = 4;
  EXPECT_EQ(h.Sent()[0], expected);
  EXPECT_TRUE(h.pauses.empty()) << "a quiet tick does not pause";
}

TEST_F(PollTest, AKind3ServoIsAnnouncedOnceWithItsIdentityAndBlock) {
  h.adapter->PlugServo(Servo(3));
  h.poll.tmr1Timer();
  // The second tick finds the same servo and adds no line, though it selects the page again.
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.memo, std::vector<std::string>{"Servo plug-in!"});
  EXPECT_EQ(h.ui.labels[IdentityLabel::Firmware3], "Firmware: V02011F");
  EXPECT_EQ(h.ui.labels[IdentityLabel::Name3], "Servo Name: AB C");
  EXPECT_EQ(h.ui.labels[IdentityLabel::Manufacture3], "Manufacture: 2021/1/9");
  EXPECT_EQ(h.link.ServoName, "AB C");
  EXPECT_TRUE(h.ui.defaultEnabled);
  ASSERT_EQ(h.ui.shown.size(), 1u);
  EXPECT_EQ(h.ui.shown[0].first, Kind::Kind3);
  EXPECT_EQ(h.ui.shown[0].second, h.adapter->Servo().Block());
  EXPECT_EQ(h.ui.page, Kind::Kind3);
  EXPECT_EQ(h.ui.pageSelections, 2) << "the page is selected on every good answer";
  EXPECT_EQ(h.link.ServoKind, Kind::Kind3);
  EXPECT_FALSE(h.link.PollBusy);
  EXPECT_EQ(h.pauses, (std::vector<int>{25, 25, 25})) << "announce pause, then two chunks";
}

TEST_F(PollTest, AKind4ServoGoesToTheKind4PageAndDisablesDefault) {
  h.adapter->PlugServo(Servo(4));
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.page, Kind::Kind4);
  EXPECT_EQ(h.ui.labels[IdentityLabel::Firmware4], "Firmware: V02011F");
  EXPECT_EQ(h.ui.labels[IdentityLabel::Name4], "Servo Name: AB C");
  EXPECT_EQ(h.ui.labels[IdentityLabel::Manufacture4], "Manufacture: 2021/1/9");
  EXPECT_EQ(h.ui.labels.count(IdentityLabel::Name3), 0u) << "the other page is not touched";
  EXPECT_FALSE(h.ui.defaultEnabled);
  ASSERT_EQ(h.ui.shown.size(), 1u);
  EXPECT_EQ(h.ui.shown[0].first, Kind::Kind4);
}

TEST_F(PollTest, RemovalIsReportedAndTheNextFindAnnouncesAgain) {
  h.adapter->PlugServo(Servo(3));
  h.poll.tmr1Timer();
  h.adapter->UnplugServo();
  // Two ticks with no servo give a single removal line; the second tick says nothing.
  h.poll.tmr1Timer();
  h.poll.tmr1Timer();
  h.adapter->PlugServo();
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.memo,
            (std::vector<std::string>{"Servo plug-in!", "Servo remove!", "Servo plug-in!"}));
}

struct NoServoCase {
  const char* name;
  std::uint8_t type;
  std::uint8_t version2;
};

class NoServoTest : public PollTest, public ::testing::WithParamInterface<NoServoCase> {};

TEST_P(NoServoTest, AGoodAnswerOfAnotherKindIsNoServoAndSelectsTheKind3Page) {
  SimServo servo = Servo(4);
  h.poll.tmr1Timer();  // no servo: the page stays
  servo.SetTypeByte(GetParam().type);
  servo.SetVersion({0x02, GetParam().version2, 0x1F});
  // Kind and page are preset to Kind4 so the checks show the answer resetting them to None and the
  // Kind3 page.
  h.link.ServoKind = Kind::Kind4;
  h.ui.page = Kind::Kind4;
  h.adapter->PlugServo(servo);
  h.poll.tmr1Timer();
  EXPECT_FALSE(h.link.ServoPresent);
  EXPECT_EQ(h.link.ServoKind, Kind::None);
  EXPECT_EQ(h.ui.page, Kind::Kind3);
  EXPECT_TRUE(h.ui.memo.empty());
}

// Each answer is good but names no servo: type 3 with second version byte 2, type 2, and type 4
// with second version byte 0.
INSTANTIATE_TEST_SUITE_P(Answers, NoServoTest,
                         ::testing::Values(NoServoCase{"Type3Version2Is2", 3, 2},
                                           NoServoCase{"Type2", 2, 1},
                                           NoServoCase{"Type4Version2Is0", 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollTest, ABadStatusRemovesTheServoButKeepsKindAndPage) {
  h.adapter->PlugServo(Servo(4));
  h.poll.tmr1Timer();
  const int selections = h.ui.pageSelections;
  // A bad status on the next answer counts as removal but leaves the kind and selects no page, so
  // the following good tick announces again.
  h.adapter->Faults().AnswerStatus(2, 0);
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.memo.back(), "Servo remove!");
  EXPECT_EQ(h.ui.page, Kind::Kind4);
  EXPECT_EQ(h.ui.pageSelections, selections);
  EXPECT_EQ(h.link.ServoKind, Kind::Kind4);
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.memo.back(), "Servo plug-in!");
}

TEST_F(PollTest, AServoExchangedForAnotherKindSwitchesThePageWithoutAnnouncing) {
  h.adapter->PlugServo(Servo(3));
  h.poll.tmr1Timer();
  const auto labels = h.ui.labels;
  // Swapped between ticks with no empty tick, so page and kind follow the new servo, but no line
  // is added, labels stay and the block is not shown again.
  h.adapter->PlugServo(Servo(4));
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.page, Kind::Kind4);
  EXPECT_EQ(h.link.ServoKind, Kind::Kind4);
  EXPECT_EQ(h.ui.memo, std::vector<std::string>{"Servo plug-in!"});
  EXPECT_EQ(h.ui.labels, labels);
  EXPECT_EQ(h.ui.shown.size(), 1u);
}

struct DefaultCase {
  const char* name;
  int kind;
  std::uint8_t year, month;
  bool enabled;
};

class DefaultRuleTest : public PollTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(DefaultRuleTest, TheFoundServoDecidesTheDefaultButton) {
  const DefaultCase& c = GetParam();
  SimServo servo = Servo(c.kind);
  servo.SetProduction({c.year, c.month, 1});
  // Starts the button in the opposite state so the tick must set it.
  h.ui.defaultEnabled = !c.enabled;
  h.adapter->PlugServo(servo);
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.defaultEnabled, c.enabled);
}

// Kind 3 follows the May 2020 rule; kind 4 leaves Default off whatever its date.
INSTANTIATE_TEST_SUITE_P(Dates, DefaultRuleTest,
                         ::testing::Values(DefaultCase{"Dec2019", 3, 19, 12, false},
                                           DefaultCase{"Apr2020", 3, 20, 4, false},
                                           DefaultCase{"May2020", 3, 20, 5, true},
                                           DefaultCase{"Jan2021", 3, 21, 1, true},
                                           DefaultCase{"Kind4Always", 4, 21, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PollTest, AFailedBlockReadOnTheFindIsSilentAndTheServoCountsAsFound) {
  // A stale name that must survive, since the name comes from the block, whose read fails here.
  h.ui.labels[IdentityLabel::Name3] = "Servo Name: OLD";
  h.adapter->PlugServo(Servo(3));
  // Fails the answer to the 205 block read while identify still succeeds.
  h.adapter->Faults().AnswerStatus(0, 0, 1, std::uint8_t{205});
  h.poll.tmr1Timer();
  // The second tick adds no line, so the servo counted as found despite the failed block read.
  h.poll.tmr1Timer();
  EXPECT_EQ(h.ui.memo, std::vector<std::string>{"Servo plug-in!"});
  EXPECT_EQ(h.ui.labels[IdentityLabel::Firmware3], "Firmware: V02011F");
  EXPECT_EQ(h.ui.labels[IdentityLabel::Name3], "Servo Name: OLD");
  EXPECT_TRUE(h.ui.shown.empty());
  EXPECT_TRUE(h.link.ServoPresent);
}

TEST_F(PollTest, AFailedExchangeLeavesPollBusyUntilATickCompletes) {
  // A failed write and then a failed read each leave PollBusy set; the third, clean tick clears
  // it.
  h.adapter->Faults().FailWrite(1);
  h.poll.tmr1Timer();
  EXPECT_TRUE(h.link.PollBusy);
  h.adapter->Faults().FailRead(1);
  h.poll.tmr1Timer();
  EXPECT_TRUE(h.link.PollBusy);
  h.poll.tmr1Timer();
  EXPECT_FALSE(h.link.PollBusy);
}

TEST_F(PollTest, ASilentAdapterHoldsATickForThePollWaitOnly) {
  h.adapter->Faults().Silence();
  h.poll.tmr1Timer();
  EXPECT_TRUE(h.link.PollBusy);
  ASSERT_FALSE(h.adapter->Reads().empty());
  // The last read waited the poll wait, not the slow one.
  EXPECT_EQ(h.adapter->Reads().back().waitMs, reply_wait::kPollMs);
}

TEST_F(PollTest, ATickWithoutAReadyAdapterSendsNothingAndClearsPollBusy) {
  // PollBusy is preset true to show that a tick finding no ready adapter clears it.
  h.link.AdapterReady = false;
  h.link.PollBusy = true;
  h.poll.tmr1Timer();
  EXPECT_FALSE(h.link.PollBusy);
  EXPECT_TRUE(h.Sent().empty());
}

}  // namespace
