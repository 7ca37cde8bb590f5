// The host side: enumeration, opening, plug and unplug, change notices and
// the recording of every report.
#include <chrono>
#include <functional>

#include "sim/sim_change_source.h"
#include "sim/sim_device.h"
#include "sim_test_support.h"

namespace {

using RR = HidDevice::ReadResult;
using Direction = RecordedReport::Direction;

// Keeps only the paths, in the order the enumeration gave them.
std::vector<std::string> Paths(const std::vector<HidDeviceInfo>& devices) {
  std::vector<std::string> paths;
  for (const HidDeviceInfo& d : devices) paths.push_back(d.path);
  return paths;
}

// bus is declared before backend because backend is built from it and members are built in
// declaration order.
class BusTest : public ::testing::Test {
 protected:
  SimBus bus;
  SimBackend backend{bus};
};

// Nothing is found before plugging, and the paths come out in the order the adapters were added, 1
// then 2, not in plug order; the third adapter carries another product id and shows up only when
// asked for by it.
TEST_F(BusTest, EnumeratesPluggedAdaptersWithTheAskedIds) {
  SimAdapter& first = bus.AddAdapter();
  SimAdapter& second = bus.AddAdapter("USB Servo Programmer V1.2");
  SimAdapter& foreign = bus.AddAdapter();
  foreign.SetIds(kAdapterVendorId, 0x13AB);
  EXPECT_TRUE(backend.Enumerate(kAdapterVendorId, kAdapterProductId).empty());

  bus.Plug(second);
  bus.Plug(foreign);
  bus.Plug(first);
  const auto found = backend.Enumerate(kAdapterVendorId, kAdapterProductId);
  EXPECT_EQ(Paths(found), (std::vector<std::string>{"sim:adapter-1", "sim:adapter-2"}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].product, "USB Servo Programmer V1.2");
  EXPECT_EQ(found[1].vendorId, kAdapterVendorId);
  EXPECT_EQ(found[1].productId, kAdapterProductId);
  EXPECT_EQ(Paths(backend.Enumerate(kAdapterVendorId, 0x13AB)),
            (std::vector<std::string>{"sim:adapter-3"}));

  // Unplugging removes the adapter from the next enumeration.
  bus.Unplug(first);
  EXPECT_EQ(Paths(backend.Enumerate(kAdapterVendorId, kAdapterProductId)),
            (std::vector<std::string>{"sim:adapter-2"}));
}

// prepare sets up the bus and returns the path to open; failure and reason are what Open must
// report.
struct OpenCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const OpenCase& c) { return os << c.name; }
  std::function<std::string(SimBus&, SimAdapter&)> prepare;  // gives the path to open
  OpenFailure failure;
  std::string reason;
};

class OpenTest : public BusTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenTest, OpensOrSaysWhyNot) {
  SimAdapter& adapter = bus.AddAdapter();
  const std::string path = GetParam().prepare(bus, adapter);
  const OpenResult result = backend.Open(path);
  EXPECT_EQ(result.failure, GetParam().failure);
  EXPECT_EQ(result.reason, GetParam().reason);
  // A device handle comes back exactly when there is no failure, and the adapter counts one open
  // only then.
  EXPECT_EQ(result.device != nullptr, GetParam().failure == OpenFailure::None);
  EXPECT_EQ(adapter.OpenCount(), result.device ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenTest,
    ::testing::Values(
        OpenCase{"Plugged",
                 [](SimBus& b, SimAdapter& a) {
                   b.Plug(a);
                   return a.Path();
                 },
                 OpenFailure::None, ""},
        OpenCase{"NotPlugged", [](SimBus&, SimAdapter& a) { return a.Path(); }, OpenFailure::Gone,
                 "No such device"},
        OpenCase{"UnknownPath",
                 [](SimBus& b, SimAdapter& a) {
                   b.Plug(a);
                   return std::string("sim:adapter-9");
                 },
                 OpenFailure::Gone, "No such device"},
        OpenCase{"RefusedAsWithoutUdevRule",
                 [](SimBus& b, SimAdapter& a) {
                   a.RefuseOpen();
                   b.Plug(a);
                   return a.Path();
                 },
                 OpenFailure::PermissionDenied, "Permission denied"},
        OpenCase{"RefusedForAnotherReason",
                 [](SimBus& b, SimAdapter& a) {
                   a.RefuseOpen(OpenFailure::Other, "Device or resource busy");
                   b.Plug(a);
                   return a.Path();
                 },
                 OpenFailure::Other, "Device or resource busy"},
        OpenCase{"AllowedAgain",
                 [](SimBus& b, SimAdapter& a) {
                   a.RefuseOpen();
                   a.AllowOpen();
                   b.Plug(a);
                   return a.Path();
                 },
                 OpenFailure::None, ""}),
    CaseName<OpenCase>);

// Plug throws std::invalid_argument for an adapter that was added to a different bus.
TEST_F(BusTest, PlugRejectsAnAdapterOfAnotherBus) {
  SimBus other;
  SimAdapter& stranger = other.AddAdapter();
  EXPECT_THROW(bus.Plug(stranger), std::invalid_argument);
}

class DeviceTest : public SimTest {};

// The product string follows the adapter's current one, so SetProduct shows on the open device
// without reopening.
TEST_F(DeviceTest, WorksWhilePluggedAndGivesTheProductString) {
  EXPECT_EQ(device->ProductString(), "USB Servo Programmer");
  adapter.SetProduct("USB Servo Programmer V1.2");
  EXPECT_EQ(device->ProductString(), "USB Servo Programmer V1.2");
  EXPECT_EQ(Exchange(BlockCommand(138, 0, 4)).read, RR::Ok);
}

TEST_F(DeviceTest, EverythingFailsAfterUnplugAndStaysDeadAfterReplug) {
  ASSERT_TRUE(device->WriteReport(BlockCommand(138, 0, 4)));
  bus.Unplug(adapter);
  Report answer{};
  EXPECT_FALSE(device->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_EQ(device->ReadReport(answer, 0), RR::Failed);
  EXPECT_EQ(device->ProductString(), "");

  // Plugging the adapter back does not revive the old handle; it keeps failing.
  bus.Plug(adapter);
  EXPECT_FALSE(device->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_EQ(device->ReadReport(answer, 0), RR::Failed);

  // A fresh open works, and the answer that was in flight at the unplug
  // is gone with the old device.
  const auto fresh = backend.Open(adapter.Path()).device;
  ASSERT_NE(fresh, nullptr);
  // The fresh handle times out on its first read, so the answer to the write made before the
  // unplug was not carried over.
  EXPECT_EQ(fresh->ReadReport(answer, 0), RR::TimedOut);
  EXPECT_TRUE(fresh->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_EQ(fresh->ReadReport(answer, 0), RR::Ok);
}

TEST_F(DeviceTest, CloseEndsOnlyThisDevice) {
  const auto second = backend.Open(adapter.Path()).device;
  // Closing twice is allowed, and only this handle stops working; the second handle on the same
  // adapter keeps exchanging.
  device->Close();
  device->Close();
  Report answer{};
  EXPECT_FALSE(device->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_EQ(device->ReadReport(answer, 0), RR::Failed);
  EXPECT_TRUE(second->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_EQ(second->ReadReport(answer, 0), RR::Ok);
}

TEST_F(DeviceTest, ServoUnplugLeavesTheAdapterAnswering) {
  // Without a servo the adapter still answers, with error byte 1; after PlugServo the answer has
  // error 0 and kind 3 at byte 5.
  adapter.UnplugServo();
  Reply reply = Exchange(BlockCommand(138, 0, 4));
  EXPECT_EQ(reply.read, RR::Ok);
  EXPECT_EQ(reply.answer[2], 1) << "no servo";
  adapter.PlugServo();
  reply = Exchange(BlockCommand(138, 0, 4));
  EXPECT_EQ(reply.answer[2], 0);
  EXPECT_EQ(reply.answer[5], 3);
}

// A command to the second adapter leaves nothing pending on the first and nothing in its log; the
// second logs two reports, the command and its answer.
TEST_F(DeviceTest, TwoAdaptersAnswerApart) {
  SimAdapter& second = bus.AddAdapter();
  second.PlugServo(SimServo(4));
  bus.Plug(second);
  const auto other = backend.Open(second.Path()).device;
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->WriteReport(BlockCommand(138, 0, 4)));
  EXPECT_EQ(adapter.PendingAnswers(), 0u);
  Report answer{};
  ASSERT_EQ(other->ReadReport(answer, 0), RR::Ok);
  EXPECT_EQ(answer[5], 4);
  EXPECT_TRUE(adapter.Log().empty());
  EXPECT_EQ(second.Log().size(), 2u);
}

TEST_F(DeviceTest, RealTimeWaitsHoldTheCallerOnlyWhenNothingCame) {
  // With realTimeWaits the read sleeps out its full 30 ms when no answer is queued.
  SimBackend waiting(bus, SimDeviceOptions{.realTimeWaits = true});
  const auto slow = waiting.Open(adapter.Path()).device;
  Report answer{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(slow->ReadReport(answer, 30), RR::TimedOut);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(DeviceTest, RecordsEveryReportBothWaysWithTheReadsWaits) {
  // The fault delays the answer to command 205, so the 1000 ms read times out and the following 0
  // ms read gets it.
  adapter.Faults().AnswerLate(1, 205);
  const Report identify = BlockCommand(138, 0, 4);
  const Report read = BlockCommand(205, 0, 59);
  Report answer{};
  ASSERT_TRUE(device->WriteReport(identify));
  ASSERT_EQ(device->ReadReport(answer, 100), RR::Ok);
  const Report identifyAnswer = answer;
  ASSERT_TRUE(device->WriteReport(read));
  ASSERT_EQ(device->ReadReport(answer, 1000), RR::TimedOut);
  ASSERT_EQ(device->ReadReport(answer, 0), RR::Ok);

  const auto& log = adapter.Log();
  // Log holds the four reports that moved, with each answer tagged by the wait of the read that
  // carried it; the timed-out read carried nothing, so it is absent from Log but present in Reads,
  // which has three entries.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].direction, Direction::ToDevice);
  EXPECT_EQ(log[0].bytes, identify);
  EXPECT_EQ(log[1].direction, Direction::ToHost);
  EXPECT_EQ(log[1].bytes, identifyAnswer);
  EXPECT_EQ(log[1].waitMs, 100);
  EXPECT_EQ(log[2].bytes, read);
  EXPECT_EQ(log[3].direction, Direction::ToHost);
  EXPECT_EQ(log[3].bytes, answer);
  EXPECT_EQ(log[3].waitMs, 0);
  EXPECT_EQ(adapter.Received(), (std::vector<Report>{identify, read}));

  const auto& reads = adapter.Reads();
  ASSERT_EQ(reads.size(), 3u);
  EXPECT_EQ(reads[0].waitMs, 100);
  EXPECT_EQ(reads[1].waitMs, 1000);
  EXPECT_EQ(reads[1].result, RR::TimedOut);
  EXPECT_EQ(reads[2].result, RR::Ok);

  // ClearLog empties both Log and Reads.
  adapter.ClearLog();
  EXPECT_TRUE(adapter.Log().empty());
  EXPECT_TRUE(adapter.Reads().empty());
}

// --- Change notices ---------------------------------------------------------

TEST_F(BusTest, ChangeSourceCallsOncePerAdapterPlugOrUnplug) {
  SimAdapter& adapter = bus.AddAdapter();
  SimChangeSource source(bus);
  int calls = 0;
  std::vector<std::string> seen;
  // Start returns true when watching works; the callback enumerates so the test sees the bus as it
  // was when the notice came.
  ASSERT_TRUE(source.Start([&] {
    ++calls;
    seen = Paths(backend.Enumerate(kAdapterVendorId, kAdapterProductId));
  }));
  bus.Plug(adapter);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"sim:adapter-1"})) << "told after the change";
  // Plugging an adapter that is already plugged, and plugging or unplugging its servo, change
  // nothing on the bus and bring no call.
  bus.Plug(adapter);
  adapter.PlugServo();
  adapter.UnplugServo();
  EXPECT_EQ(calls, 1) << "nothing changed on the bus";
  bus.Unplug(adapter);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(seen.empty());
}

TEST_F(BusTest, PostedChangeRunsOnlyWhenThePostRuns) {
  SimAdapter& adapter = bus.AddAdapter();
  std::vector<std::function<void()>> queue;
  int calls = 0;
  {
    // Given a post function, the source hands each notice to it instead of calling at once, so
    // calls rises only when a queued function is run.
    SimChangeSource source(bus, [&](std::function<void()> f) { queue.push_back(std::move(f)); });
    ASSERT_TRUE(source.Start([&] { ++calls; }));
    bus.Plug(adapter);
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(queue.size(), 1u);
    queue.front()();
    EXPECT_EQ(calls, 1);
    bus.Unplug(adapter);
    ASSERT_EQ(queue.size(), 2u);
  }
  // The source is gone: its late call does nothing, and the bus no longer
  // knows it.
  queue.back()();
  EXPECT_EQ(calls, 1);
  bus.Plug(adapter);
  EXPECT_EQ(queue.size(), 2u);
}

TEST_F(BusTest, SourceThatCannotWatchSaysSoAndStaysQuiet) {
  SimAdapter& adapter = bus.AddAdapter();
  SimChangeSource source(bus);
  // With start set to fail, Start returns false and no callback follows on later bus changes.
  source.SetStartFails(true);
  int calls = 0;
  EXPECT_FALSE(source.Start([&] { ++calls; }));
  bus.Plug(adapter);
  EXPECT_EQ(calls, 0);
}

TEST_F(BusTest, ListenerMayUnsubscribeAnotherWhileBeingTold) {
  SimAdapter& adapter = bus.AddAdapter();
  int secondCalls = 0;
  // second is captured by reference and holds its id once Subscribe returns, before any notice, so
  // the first listener removes the right one.
  SimBus::ListenerId second = 0;
  bus.Subscribe([&] { bus.Unsubscribe(second); });
  second = bus.Subscribe([&] { ++secondCalls; });
  bus.Plug(adapter);
  bus.Unplug(adapter);
  // The first listener unsubscribes the second during the plug notice, and the second is called
  // neither then nor on the unplug.
  EXPECT_EQ(secondCalls, 0);
}

}  // namespace
