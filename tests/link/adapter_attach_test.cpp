/*
 * Tests how the link reacts when a simulated adapter arrives, leaves or is released: which lines
 * reach the memo, whether the connection light and poll timer come on, which link flags are set,
 * and what is sent to the adapter. A table of arrival cases runs through one parameterised test,
 * each arranging the adapter or bus before a single PlugAdapter call. The remaining tests chain
 * plug, unplug and second-adapter events on one harness, so each step sees the link state left by
 * the one before.
 */
#include <gtest/gtest.h>

#include <functional>

#include "link_harness.h"

namespace {

using Lines = std::vector<std::string>;
// An announced arrival leaves just these two lines: the "V0.48" each case puts in the memo
// beforehand is gone, so the announcement clears the log.
const Lines kAnnounced = {"Info:USB Servo Programmer", "Adapter plug-in!"};

// One arrival case: the arrange step sets up faults or modes, and the rest are the memo, UI and
// link flags expected after the plug.
struct AttachCase {
  const char* name;
  std::function<void(LinkHarness&)> arrange;  // before the adapter is plugged
  Lines memo;
  bool connected;
  bool timer;
  bool ready;
  bool announced;
  // How many reports with command code 144 (the mode write) the adapter received.
  int modeWrites;
};

class AttachTest : public ::testing::TestWithParam<AttachCase> {};

TEST_P(AttachTest, ArrivalChecksTheAdapterAndTellsTheUser) {
  const AttachCase& c = GetParam();
  LinkHarness h;
  // A line already in the memo shows whether the arrival cleared the log (announced cases) or left
  // it alone (held and refused cases).
  h.ui.memo = {"V0.48"};
  c.arrange(h);
  h.PlugAdapter();
  EXPECT_EQ(h.ui.memo, c.memo);
  EXPECT_EQ(h.ui.connected, c.connected);
  EXPECT_EQ(h.ui.timer, c.timer);
  EXPECT_EQ(h.link.AdapterReady, c.ready);
  EXPECT_EQ(h.link.AdapterAnnounced, c.announced);
  int modeWrites = 0;
  // Counted from every report the adapter got, so a mode write retried would show as more than
  // one.
  for (int code : h.SentCommands()) modeWrites += code == 144;
  EXPECT_EQ(modeWrites, c.modeWrites);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AttachTest,
    ::testing::Values(
        AttachCase{"Mode1IsAnnounced", [](LinkHarness&) {}, kAnnounced, true, true, true, true, 0},
        // The second adapter, plugged in first, is the one taken; the first's
        // arrival attaches it again and says which of the two is used.
        AttachCase{"WithAnotherAdapterItSaysWhichIsUsed",
                   [](LinkHarness& h) { h.bus.Plug(h.bus.AddAdapter()); },
                   {"Info:USB Servo Programmer", "Adapter plug-in!",
                    "2 adapters present; using sim:adapter-2. Close it in other programs or use "
                    "servoctl gang for the rest."},
                   true, true, true, true, 0},
        AttachCase{"Mode0IsSwitchedOnceAndAnnounced",
                   [](LinkHarness& h) { h.adapter->SetMode(0); }, kAnnounced, true, true, true,
                   true, 1},
        AttachCase{"Mode0ThatDoesNotSwitchIsHeldSilently",
                   [](LinkHarness& h) {
                     // The adapter reports mode 0 and ignores the write, so the check gives up
                     // after its single write and says nothing.
                     h.adapter->SetMode(0);
                     h.adapter->SetModeSwitchTakes(false);
                   },
                   {"V0.48"}, false, false, false, false, 1},
        AttachCase{"Mode2IsRefusedWithoutAWrite",
                   [](LinkHarness& h) { h.adapter->SetMode(2); }, {"V0.48"}, false, false, false,
                   false, 0},
        AttachCase{"FailedModeReadIsHeldSilently",
                   [](LinkHarness& h) { h.adapter->Faults().AnswerStatus(0, 0); }, {"V0.48"},
                   false, false, false, false, 0},
        AttachCase{"SilentAdapterIsHeldSilently",
                   [](LinkHarness& h) { h.adapter->Faults().Silence(); }, {"V0.48"}, false,
                   false, false, false, 0},
        AttachCase{"RefusedOpenSaysWhy",
                   [](LinkHarness& h) { h.adapter->RefuseOpen(); },
                   {"V0.48", AdapterAttach::kPermissionDeniedLine}, false, false, false, false,
                   0},
        AttachCase{"OtherDeviceIsIgnored",
                   [](LinkHarness& h) { h.adapter->SetIds(0x0471, 0x13AB); }, {"V0.48"}, false,
                   false, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Attach, TheModeSwitchSendsTheBlockJustReadToAddress256) {
  LinkHarness h;
  SimAdapter::ModeBlock block{};
  // Distinct bytes 1 to 31 make each byte of the written payload traceable to the block just read;
  // byte 0 stays 0.
  for (std::size_t i = 1; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(0x30 + i);
  block[0] = 0;
  h.adapter->SetModeBlock(block);
  h.PlugAdapter();
  const std::vector<Report> sent = h.Sent();
  // Three reports: a 145, the 144 write, then a 145 again.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0][1], 145);
  const Report& write = sent[1];
  EXPECT_EQ(write[1], 144);
  // Bytes 2 and 3 form the address high and low: 1 and 0 give 1 * 256 + 0 = 256; byte 4 is the
  // payload length, 32.
  EXPECT_EQ(write[2], 1);
  EXPECT_EQ(write[3], 0);
  EXPECT_EQ(write[4], 32);
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(write[5 + i], block[i]) << i;
  EXPECT_EQ(sent[2][1], 145);
  // One 25 ms pause is recorded for each of the three reports.
  EXPECT_EQ(h.pauses, (std::vector<int>{25, 25, 25}));
}

TEST(Attach, UnplugAfterAnAnnouncedAttachSaysSoOnceAndBaresTheLabels) {
  LinkHarness h;
  h.PlugAdapter();
  // A filled label shows that removal resets it to its bare caption.
  h.ui.labels[IdentityLabel::Name3] = "Servo Name: X";
  h.UnplugAdapter();
  EXPECT_EQ(h.ui.memo, (Lines{"Info:USB Servo Programmer", "Adapter plug-in!", "Adapter remove!"}));
  EXPECT_FALSE(h.ui.connected);
  EXPECT_FALSE(h.ui.timer);
  EXPECT_FALSE(h.link.AdapterReady);
  EXPECT_FALSE(h.link.AdapterDevice);
  EXPECT_EQ(h.ui.labels[IdentityLabel::Name3], "Servo Name: ");
  // The six labels reset last, in this order: the kind-3 group, then the kind-4 group.
  const std::vector<IdentityLabel> order(h.ui.labelOrder.end() - 6, h.ui.labelOrder.end());
  EXPECT_EQ(order, (std::vector<IdentityLabel>{IdentityLabel::Name3, IdentityLabel::Manufacture3,
                                               IdentityLabel::Firmware3, IdentityLabel::Name4,
                                               IdentityLabel::Manufacture4,
                                               IdentityLabel::Firmware4}));
  // Plugged in again, it is checked out and announced again.
  h.PlugAdapter();
  EXPECT_EQ(h.ui.memo, kAnnounced);
}

// Mode 2 fails the check, so nothing was announced and the removal writes no line either.
TEST(Attach, UnplugAfterAFailedCheckSaysNothing) {
  LinkHarness h;
  h.adapter->SetMode(2);
  h.PlugAdapter();
  h.UnplugAdapter();
  EXPECT_TRUE(h.ui.memo.empty());
  EXPECT_FALSE(h.link.AdapterDevice);
}

TEST(Attach, ServoFlagsAreClearedOnAttachAndRemoval) {
  LinkHarness h;
  h.ReadyWithServo(3);
  ASSERT_TRUE(h.link.ServoPresent);
  h.UnplugAdapter();
  EXPECT_FALSE(h.link.ServoPresent);
  EXPECT_FALSE(h.link.ServoWasPresent);
  EXPECT_EQ(h.link.ServoKind, LinkState::Kind::Kind3) << "the kind survives the removal";
}

TEST(Attach, ASecondAdapterIsNotCheckedOutButTheHeldOneIsCheckedAgain) {
  LinkHarness h;
  h.PlugAdapter();
  h.ui.memo.push_back("Servo plug-in!");
  // Marks a servo as present so the test can see the recheck clear ServoWasPresent.
  h.link.ServoWasPresent = h.link.ServoPresent = true;
  SimAdapter& second = h.bus.AddAdapter();
  // Clears the log so SentCommands shows only what the second adapter's arrival sent.
  h.adapter->ClearLog();
  h.bus.Plug(second);
  EXPECT_EQ(second.OpenCount(), 0);
  EXPECT_EQ(h.link.AdapterPath, h.adapter->Path());
  EXPECT_EQ(h.SentCommands(), std::vector<int>{145}) << "the held adapter was checked";
  Lines twoPresent = kAnnounced;
  twoPresent.push_back("2 adapters present; using " + h.adapter->Path() +
                       ". Close it in other programs or use servoctl gang for the rest.");
  EXPECT_EQ(h.ui.memo, twoPresent);
  EXPECT_FALSE(h.link.ServoWasPresent) << "the next poll announces the servo again";
  // Pulling the second one changes nothing; the held one is still in use.
  h.bus.Unplug(second);
  EXPECT_TRUE(h.link.AdapterReady);
  EXPECT_EQ(h.ui.memo, twoPresent);
}

// The held adapter is set to mode 2, so the recheck caused by the second arrival fails; it keeps
// working but loses its announced flag.
TEST(Attach, AReadyAdapterWhoseRecheckFailsStaysReady) {
  LinkHarness h;
  h.PlugAdapter();
  h.adapter->SetMode(2);
  h.bus.Plug(h.bus.AddAdapter());
  EXPECT_TRUE(h.link.AdapterReady);
  EXPECT_FALSE(h.link.AdapterAnnounced);
  EXPECT_TRUE(h.ui.timer);
  // Not announced any more, so its removal writes no line.
  h.UnplugAdapter();
  EXPECT_EQ(h.ui.memo, kAnnounced);
}

TEST(Attach, ARefusedOpenAfterAnAnnouncedAdapterAlsoSaysRemove) {
  LinkHarness h;
  h.PlugAdapter();
  h.UnplugAdapter();
  // After an announced attach and removal, the next open is refused; the memo is cleared so only
  // that plug's lines remain.
  h.adapter->RefuseOpen();
  h.ui.memo.clear();
  h.PlugAdapter();
  EXPECT_EQ(h.ui.memo, (Lines{"Adapter remove!", AdapterAttach::kPermissionDeniedLine}));
  EXPECT_FALSE(h.ui.timer);
}

TEST(Attach, ReleaseGivesTheAdapterUpWithoutAWordToIt) {
  LinkHarness h;
  h.PlugAdapter();
  h.adapter->ClearLog();
  // Release drops the device with no report sent and no memo line, unlike an unplug.
  h.attach.Release();
  EXPECT_FALSE(h.link.AdapterDevice);
  EXPECT_TRUE(h.Sent().empty());
  EXPECT_EQ(h.ui.memo, kAnnounced);
}

}  // namespace
