/*
 * Tests the device controller against a fake backend and fake change sources. Each test sets what
 * enumeration returns, fires a source to make the controller look again, and records arrival and
 * unplug callbacks as strings to compare. Checking out by vendor and product ID opens a device and
 * keeps its path until CheckIn. The tests show that an unplug is reported for a checked-out path
 * but not for one never checked out, that a failed open is retried only once nothing is checked
 * out, that news is held back while SetHeld is true, and that a change fired inside a handler is
 * handled after it. The last suite tests DiffByPath on its own.
 */
#include "link/device_controller.h"

#include <gtest/gtest.h>

#include "fake_device.h"
#include "link/device_diff.h"

namespace {

// Uses the adapter's own vendor and product IDs, so the device matches what the controller checks
// out by.
HidDeviceInfo Adapter(const std::string& path) {
  return {path, kAdapterVendorId, kAdapterProductId, "Adapter"};
}

// Enumerations the test sets; opening a path gives a FakeDevice unless the
// path is refused.
class FakeBackend : public HidBackend {
 public:
  // Every Enumerate call returns this list, whatever IDs were asked for. The asked field keeps
  // those IDs so a test can check them.
  std::vector<HidDeviceInfo> devices;
  std::vector<std::string> refused;
  int enumerations = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> asked;

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vid, std::uint16_t pid) override {
    ++enumerations;
    asked.emplace_back(vid, pid);
    return devices;
  }
  // Only a listed path is refused, with PermissionDenied and a reason. Any other path gives a new
  // FakeDevice each time, so opening the same path twice succeeds here, and only the controller
  // can stop a second checkout.
  OpenResult Open(const std::string& path) override {
    OpenResult r;
    if (std::find(refused.begin(), refused.end(), path) != refused.end()) {
      r.failure = OpenFailure::PermissionDenied;
      r.reason = "Permission denied";
    } else {
      r.device = std::make_unique<FakeDevice>();
    }
    return r;
  }
};

// Start stores the callback and returns what the constructor was given. Fire calls that stored
// callback, so Fire must only come after Start.
class FakeSource : public DeviceChangeSource {
 public:
  explicit FakeSource(bool starts) : starts_(starts) {}
  bool Start(std::function<void()> onChange) override {
    started = true;
    onChange_ = std::move(onChange);
    return starts_;
  }
  void Fire() { onChange_(); }
  bool started = false;

 private:
  bool starts_;
  std::function<void()> onChange_;
};

// Each test gets one source that starts. The raw pointer lets the test fire it after the
// controller has taken ownership of it.
class ControllerTest : public ::testing::Test {
 protected:
  ControllerTest() {
    std::vector<std::unique_ptr<DeviceChangeSource>> sources;
    auto s = std::make_unique<FakeSource>(true);
    source = s.get();
    sources.push_back(std::move(s));
    jv1 = std::make_unique<DeviceController>(backend, std::move(sources));
    jv1->OnArrival = [this](const HidDeviceInfo& d) { events.push_back("arrival " + d.path); };
    jv1->OnDeviceUnplug = [this](const HidDeviceInfo& d) { events.push_back("unplug " + d.path); };
  }
  FakeBackend backend;
  FakeSource* source = nullptr;
  std::unique_ptr<DeviceController> jv1;
  std::vector<std::string> events;
};

// Start already scans and reports "a", so the Fire that follows sees no change and adds no second
// arrival.
TEST_F(ControllerTest, ADevicePresentAtStartArrivesOnce) {
  backend.devices = {Adapter("a")};
  jv1->Start();
  source->Fire();
  EXPECT_EQ(events, std::vector<std::string>{"arrival a"});
  EXPECT_EQ(backend.asked.front(), std::make_pair(kAdapterVendorId, kAdapterProductId))
      << "only our IDs are enumerated";
}

TEST_F(ControllerTest, ArrivalAndRemovalOfTheCheckedOutDevice) {
  jv1->Start();
  backend.devices = {Adapter("a")};
  source->Fire();
  std::string path;
  OpenResult held = jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, path);
  ASSERT_TRUE(held.device);
  EXPECT_EQ(path, "a");
  backend.devices.clear();
  source->Fire();
  EXPECT_EQ(events, (std::vector<std::string>{"arrival a", "unplug a"}));
}

// Removing a device that was never checked out is not reported, so the events keep only the
// arrival.
TEST_F(ControllerTest, RemovalOfADeviceNotCheckedOutIsNotReported) {
  jv1->Start();
  backend.devices = {Adapter("a")};
  source->Fire();
  backend.devices.clear();
  source->Fire();
  EXPECT_EQ(events, std::vector<std::string>{"arrival a"});
}

TEST_F(ControllerTest, ASecondAdapterArrivesButIsNotCheckedOutTwice) {
  backend.devices = {Adapter("a")};
  jv1->Start();
  std::string path;
  ASSERT_TRUE(jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, path).device);
  backend.devices = {Adapter("a"), Adapter("b")};
  source->Fire();
  EXPECT_EQ(events, (std::vector<std::string>{"arrival a", "arrival b"}));
  // The first is held; the second can be had, once.
  std::string second;
  ASSERT_TRUE(jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, second).device);
  EXPECT_EQ(second, "b");
  // Both adapters are now held, so a third checkout finds nothing free even though the backend
  // would open either one.
  EXPECT_FALSE(jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, second).device);
}

TEST_F(ControllerTest, ACheckedInDeviceCanBeCheckedOutAgain) {
  backend.devices = {Adapter("a")};
  jv1->Start();
  std::string path;
  ASSERT_TRUE(jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, path).device);
  jv1->CheckIn(path);
  EXPECT_TRUE(jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, path).device);
}

TEST_F(ControllerTest, ARefusedOpenSaysWhy) {
  backend.devices = {Adapter("a")};
  backend.refused = {"a"};
  jv1->Start();
  std::string path;
  OpenResult r = jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, path);
  EXPECT_FALSE(r.device);
  EXPECT_EQ(r.failure, OpenFailure::PermissionDenied);
  // When the open is refused, the out path stays empty, so the caller has no path to check in.
  EXPECT_TRUE(path.empty());
}

// Another program held b when a was taken; once it lets b go, b must not
// arrive while a is checked out (the attach would run again on a and wipe
// the user's edits), only after a is given up.
TEST_F(ControllerTest, ARetryWaitsWhileAnotherDeviceIsCheckedOut) {
  // The controller tries "b" first. It is refused and kept in FailedOpens, and then "a" is taken.
  backend.devices = {Adapter("b"), Adapter("a")};
  backend.refused = {"b"};
  jv1->Start();
  std::string path;
  ASSERT_TRUE(jv1->CheckOutByID(kAdapterVendorId, kAdapterProductId, path).device);
  ASSERT_EQ(path, "a");
  ASSERT_EQ(jv1->FailedOpens(), std::set<std::string>{"b"});
  events.clear();

  backend.refused.clear();
  // The refusal is gone, but "a" is still checked out, so the retry of "b" waits and nothing
  // arrives.
  source->Fire();
  EXPECT_TRUE(events.empty()) << "no arrival while a is held";
  EXPECT_EQ(jv1->FailedOpens(), std::set<std::string>{"b"}) << "b is still to be tried";

  jv1->CheckIn(path);
  source->Fire();
  EXPECT_EQ(events, std::vector<std::string>{"arrival b"});
  EXPECT_TRUE(jv1->FailedOpens().empty());
}

TEST_F(ControllerTest, HeldNotificationsAreDeliveredOnRelease) {
  jv1->Start();
  backend.devices = {Adapter("a")};
  // While held, the scan's arrival is queued. SetHeld(false) delivers it without another Fire.
  jv1->SetHeld(true);
  source->Fire();
  EXPECT_TRUE(events.empty());
  jv1->SetHeld(false);
  EXPECT_EQ(events, std::vector<std::string>{"arrival a"});
}

TEST_F(ControllerTest, AChangeDuringAHandlerIsLookedAtAfterIt) {
  jv1->Start();
  jv1->OnArrival = [this](const HidDeviceInfo& d) {
    events.push_back("arrival " + d.path);
    if (d.path == "a") {
      backend.devices.push_back(Adapter("b"));
      // This Fire happens inside the arrival handler. The test expects "b" to arrive after "a",
      // not in the middle of the handler for "a".
      source->Fire();  // as the simulator does when a handler plugs something
    }
  };
  backend.devices = {Adapter("a")};
  source->Fire();
  EXPECT_EQ(events, (std::vector<std::string>{"arrival a", "arrival b"}));
}

// The first source's Start returns false, so the controller starts the next source. ActiveSource
// gives that source's index, which is 1, and its Fire is what brings the arrival.
TEST(ControllerSources, FallsBackToTheNextSourceWhenOneCannotWatch) {
  FakeBackend backend;
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  auto broken = std::make_unique<FakeSource>(false);
  auto rescan = std::make_unique<FakeSource>(true);
  FakeSource* fallback = rescan.get();
  sources.push_back(std::move(broken));
  sources.push_back(std::move(rescan));
  DeviceController jv1(backend, std::move(sources));
  int arrivals = 0;
  jv1.OnArrival = [&](const HidDeviceInfo&) { ++arrivals; };
  jv1.Start();
  EXPECT_EQ(jv1.ActiveSource(), 1);
  EXPECT_TRUE(fallback->started);
  backend.devices = {Adapter("a")};
  fallback->Fire();
  EXPECT_EQ(arrivals, 1);
}

struct DiffCase {
  const char* name;
  std::vector<std::string> before, after, arrived, removed;
};

class DiffTest : public ::testing::TestWithParam<DiffCase> {};

std::vector<HidDeviceInfo> Devices(const std::vector<std::string>& paths) {
  std::vector<HidDeviceInfo> out;
  for (const auto& p : paths) out.push_back(Adapter(p));
  return out;
}
std::vector<std::string> Paths(const std::vector<HidDeviceInfo>& devices) {
  std::vector<std::string> out;
  for (const auto& d : devices) out.push_back(d.path);
  return out;
}

TEST_P(DiffTest, ComparesByPath) {
  const DiffCase& c = GetParam();
  DeviceDiff diff = DiffByPath(Devices(c.before), Devices(c.after));
  EXPECT_EQ(Paths(diff.arrived), c.arrived);
  EXPECT_EQ(Paths(diff.removed), c.removed);
}

// Devices are matched by path alone. In Replugged, "a" becoming "b" counts as one removal and one
// arrival, and a path listed twice in one scan counts as a single arrival.
INSTANTIATE_TEST_SUITE_P(
    Scans, DiffTest,
    ::testing::Values(DiffCase{"NothingChanged", {"a"}, {"a"}, {}, {}},
                      DiffCase{"Arrival", {}, {"a"}, {"a"}, {}},
                      DiffCase{"Removal", {"a"}, {}, {}, {"a"}},
                      DiffCase{"SecondAdapter", {"a"}, {"a", "b"}, {"b"}, {}},
                      DiffCase{"Replugged", {"a"}, {"b"}, {"b"}, {"a"}},
                      DiffCase{"DuplicatePathCountsOnce", {}, {"a", "a"}, {"a"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
