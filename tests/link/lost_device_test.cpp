// A device known only by its path: an adapter pulled and put back under the
// same path between two looks, and an adapter that could not be opened at
// first. Both must come right without restarting the program or replugging.
#include <gtest/gtest.h>

#include <functional>

#include "link_harness.h"

namespace {

using Lines = std::vector<std::string>;
const Lines kAnnounced = {"Info:USB Servo Programmer", "Adapter plug-in!"};

// The link with calls posted to an event loop that the test runs.
class Bench : public LinkHarness {
 public:
  Bench() {
    jv1.SetPost([this](std::function<void()> call) { posted.push_back(std::move(call)); });
  }
  void RunPosted() {
    while (!posted.empty()) {
      auto call = std::move(posted.front());
      posted.erase(posted.begin());
      call();
    }
  }
  std::vector<std::function<void()>> posted;
};

struct LostCase {
  const char* name;
  // The handler that meets the dead device.
  std::function<void(Bench&)> handler;
  Lines handlerLines;  // what the handler itself says
};

class LostDeviceTest : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostDeviceTest, CountsAsRemovedAfterTheHandlerAndIsTakenAgainAtTheNextLook) {
  Bench h;
  h.ReadyWithServo(3);
  h.ui.memo.clear();
  h.bus.ReplugQuietly(*h.adapter);  // nobody is told

  GetParam().handler(h);
  // Not inside the handler: it ends first, with its own lines only.
  EXPECT_EQ(h.ui.memo, GetParam().handlerLines);
  EXPECT_TRUE(h.link.AdapterDevice);
  ASSERT_EQ(h.posted.size(), 1u);

  h.RunPosted();
  Lines removed = GetParam().handlerLines;
  removed.push_back("Adapter remove!");
  EXPECT_EQ(h.ui.memo, removed);
  EXPECT_FALSE(h.link.AdapterDevice);
  EXPECT_FALSE(h.link.AdapterReady);
  EXPECT_FALSE(h.ui.timer);
  EXPECT_FALSE(h.ui.connected);
  EXPECT_EQ(h.ui.labels[IdentityLabel::Name3], "Servo Name: ");

  // The path is still listed: the next look takes the adapter anew.
  h.jv1.Rescan();
  EXPECT_EQ(h.ui.memo, kAnnounced);
  EXPECT_TRUE(h.link.AdapterReady);
  EXPECT_TRUE(h.ui.timer);
  h.poll.tmr1Timer();
  EXPECT_FALSE(h.link.PollBusy);
  EXPECT_EQ(h.ui.memo.back(), "Servo plug-in!");
  EXPECT_EQ(h.commands.imgReadClick(), ProcedureOutcome::Success());
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, LostDeviceTest,
    ::testing::Values(
        LostCase{"PollTick", [](Bench& h) { h.poll.tmr1Timer(); }, {}},
        LostCase{"Read", [](Bench& h) { h.commands.imgReadClick(); },
                 {"Error 02:Please check connect of module!"}},
        LostCase{"Write", [](Bench& h) { h.commands.img5Click(); },
                 {"Error 04:Can't read parameter!"}},
        LostCase{"Default", [](Bench& h) { h.commands.vgcrnrbtnCornerButton9Click(); },
                 {"Error! Can't set default!"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LostDevice, AnAdapterPulledWhileItsLossIsPendingIsRemovedOnce) {
  Bench h;
  h.ReadyWithServo(3);
  h.ui.memo.clear();
  h.bus.ReplugQuietly(*h.adapter);
  h.poll.tmr1Timer();
  h.UnplugAdapter();  // now for good, and told
  h.RunPosted();
  h.jv1.Rescan();
  EXPECT_EQ(h.ui.memo, Lines{"Adapter remove!"});
  EXPECT_FALSE(h.link.AdapterDevice);
  EXPECT_TRUE(h.jv1.FailedOpens().empty());
}

TEST(LostDevice, WithoutAnEventLoopTheNextScanDealsWithIt) {
  LinkHarness h;  // as servoctl: nothing posted, it scans when it waits
  h.ReadyWithServo(3);
  h.ui.memo.clear();
  h.bus.ReplugQuietly(*h.adapter);
  h.commands.imgReadClick();
  h.jv1.Rescan();
  EXPECT_FALSE(h.link.AdapterReady);
  h.jv1.Rescan();
  EXPECT_TRUE(h.link.AdapterReady);
}

struct NotLostCase {
  const char* name;
  std::function<void(SimFaults&)> fault;
};

class NotLostTest : public ::testing::TestWithParam<NotLostCase> {};

TEST_P(NotLostTest, AFailureThatIsNotTheDeviceGoingAwayRemovesNothing) {
  Bench h;
  h.ReadyWithServo(3);
  h.ui.memo.clear();
  GetParam().fault(h.adapter->Faults());
  h.poll.tmr1Timer();
  h.RunPosted();
  EXPECT_TRUE(h.ui.memo.empty());
  EXPECT_TRUE(h.link.AdapterDevice);
  EXPECT_TRUE(h.link.PollBusy);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NotLostTest,
    ::testing::Values(NotLostCase{"Silent", [](SimFaults& f) { f.Silence(); }},
                      NotLostCase{"WriteFails", [](SimFaults& f) { f.FailWrite(1); }},
                      NotLostCase{"ReadFails", [](SimFaults& f) { f.FailRead(1); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RetryCase {
  const char* name;
  OpenFailure failure;
  const char* reason;
  std::string line;
};

class RefusedOpenTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RefusedOpenTest, IsTriedAgainSilentlyWhileItStaysAndTakenWhenItOpens) {
  LinkHarness h;
  h.adapter->RefuseOpen(GetParam().failure, GetParam().reason);
  h.PlugAdapter();
  EXPECT_EQ(h.ui.memo, Lines{GetParam().line});
  EXPECT_FALSE(h.link.AdapterDevice);
  // A program without a log (servoctl) reads why from the link, not the line.
  EXPECT_EQ(h.link.AdapterOpenFailure, GetParam().failure);
  EXPECT_EQ(AdapterAttach::OpenFailureLine(h.link.AdapterOpenFailure, h.link.AdapterOpenReason),
            GetParam().line);

  // Still refused: the next looks say nothing more.
  h.jv1.Rescan();
  h.jv1.Rescan();
  EXPECT_EQ(h.ui.memo, Lines{GetParam().line});

  // The cause goes away (udev rule installed, the other program ends).
  h.adapter->AllowOpen();
  h.jv1.Rescan();
  EXPECT_EQ(h.ui.memo, kAnnounced);
  EXPECT_TRUE(h.link.AdapterReady);
  EXPECT_EQ(h.link.AdapterOpenFailure, OpenFailure::None);
  EXPECT_TRUE(h.jv1.FailedOpens().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RefusedOpenTest,
    ::testing::Values(RetryCase{"PermissionDenied", OpenFailure::PermissionDenied,
                                "Permission denied", AdapterAttach::kPermissionDeniedLine},
                      RetryCase{"InUse", OpenFailure::InUse, "in use", AdapterAttach::kInUseLine},
                      RetryCase{"Other", OpenFailure::Other, "Device or resource busy",
                                "Cannot open the adapter: Device or resource busy"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedOpen, ARetrySourceTriesOnlyWhileSomethingFailed) {
  // The window adds a periodic source for the retries; it must not scan the
  // bus every second when every adapter opened.
  class CountingBackend : public SimBackend {
   public:
    using SimBackend::SimBackend;
    std::vector<HidDeviceInfo> Enumerate(std::uint16_t v, std::uint16_t p) override {
      ++scans;
      return SimBackend::Enumerate(v, p);
    }
    int scans = 0;
  };
  class TickSource : public DeviceChangeSource {
   public:
    bool Start(std::function<void()> onChange) override {
      tick = std::move(onChange);
      return true;
    }
    std::function<void()> tick;
  };
  SimBus bus;
  CountingBackend backend(bus);
  LinkState link;
  RecordingUi ui;
  ParameterBlock image{};
  ServoLink servo(link, backend, {}, ui, image, [](int) {});
  auto retry = std::make_unique<TickSource>();
  TickSource* source = retry.get();
  servo.jv1.SetRetrySource(std::move(retry));
  SimAdapter& adapter = bus.AddAdapter();
  adapter.RefuseOpen();
  bus.Plug(adapter);
  servo.jv1.Start();
  EXPECT_FALSE(link.AdapterDevice);

  adapter.AllowOpen();
  source->tick();
  EXPECT_TRUE(link.AdapterReady);
  const int scans = backend.scans;
  source->tick();
  source->tick();
  EXPECT_EQ(backend.scans, scans);
}

TEST(CheckOut, GoesOnToTheNextAdapterWhenOneDoesNotOpen) {
  LinkHarness h;
  SimAdapter& second = h.bus.AddAdapter();
  h.adapter->RefuseOpen(OpenFailure::InUse, "in use");
  h.PlugAdapter();
  EXPECT_EQ(h.ui.memo.back(), AdapterAttach::kInUseLine);

  // Listed after the refusing one, the second adapter is taken.
  h.bus.Plug(second);
  EXPECT_EQ(h.link.AdapterPath, second.Path());
  std::vector<std::string> twoPresent = kAnnounced;
  twoPresent.push_back("2 adapters present; using " + second.Path() +
                       ". Close it in other programs or use servoctl gang for the rest.");
  EXPECT_EQ(h.ui.memo, twoPresent);
  EXPECT_EQ(h.jv1.FailedOpens().count(h.adapter->Path()), 1u);
}

}  // namespace
