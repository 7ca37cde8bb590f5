// The lock in front of a backend: the simulator here, as the window and
// servoctl put it in front of hidapi. A program that finds the adapter held
// by another never writes to it; the attach shows it as a removal and says
// why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "link/adapter_lock.h"
#include "link/locking_backend.h"
#include "link_harness.h"

namespace {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = "/tmp/locking-backend-test-XXXXXX";
    path = mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempFolder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
  std::string path;
};

// LinkHarness's link, with the simulator behind the lock.
class LockedLink {
 public:
  explicit LockedLink(const std::string& folder) : backend(sim, folder) {
    adapter = &bus.AddAdapter();
    servo.jv1.Start();
  }
  std::vector<Report> Sent() const { return adapter->Received(); }

  SimBus bus;
  SimBackend sim{bus};
  LockingBackend backend;
  SimAdapter* adapter = nullptr;
  LinkState link;
  RecordingUi ui;
  ParameterBlock BlockImage{};
  ServoLink servo{link, backend, Sources(bus), ui, BlockImage, [](int) {}};

 private:
  static std::vector<std::unique_ptr<DeviceChangeSource>> Sources(SimBus& bus) {
    std::vector<std::unique_ptr<DeviceChangeSource>> sources;
    sources.push_back(std::make_unique<SimChangeSource>(bus));
    return sources;
  }
};

class LockingBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path.empty()); }
  TempFolder folder;
};

const std::vector<std::string> kAnnounced = {"Info:USB Servo Programmer", "Adapter plug-in!"};

struct HeldCase {
  const char* name;
  bool announcedBefore;  // an adapter was attached and pulled before
  std::vector<std::string> memo;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

class LockedAdapter : public LockingBackendTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(LockedAdapter, IsRemovedWithoutAReportAndSaysItIsInUse) {
  const HeldCase& c = GetParam();
  LockedLink h(folder.path);
  h.ui.memo = {"V0.48"};
  if (c.announcedBefore) {
    h.bus.Plug(*h.adapter);
    ASSERT_EQ(h.ui.memo, kAnnounced);
    h.bus.Unplug(*h.adapter);
    h.adapter->ClearLog();
    h.ui.memo.clear();
  }
  AdapterLock otherProgram(folder.path);
  ASSERT_EQ(otherProgram.Take(h.adapter->Path()), AdapterLock::Result::Taken);
  const int opensBefore = h.adapter->OpenCount();

  h.bus.Plug(*h.adapter);

  EXPECT_EQ(h.ui.memo, c.memo);
  EXPECT_FALSE(h.ui.connected);
  EXPECT_FALSE(h.ui.timer);
  EXPECT_FALSE(h.link.AdapterReady);
  EXPECT_EQ(h.link.AdapterDevice, nullptr);
  EXPECT_EQ(h.adapter->OpenCount(), opensBefore) << "a held adapter is not even opened";
  EXPECT_TRUE(h.Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Attach, LockedAdapter,
    ::testing::Values(HeldCase{"FirstArrival", false, {"V0.48", AdapterAttach::kInUseLine}},
                      HeldCase{"AfterAnAnnouncedAdapter", true,
                               {"Adapter remove!", AdapterAttach::kInUseLine}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LockingBackendTest, TheAdapterIsTakenOnceTheOtherProgramLetsItGo) {
  LockedLink h(folder.path);
  auto otherProgram = std::make_unique<AdapterLock>(folder.path);
  ASSERT_EQ(otherProgram->Take(h.adapter->Path()), AdapterLock::Result::Taken);
  h.bus.Plug(*h.adapter);
  ASSERT_FALSE(h.link.AdapterReady);
  h.servo.jv1.Rescan();
  EXPECT_FALSE(h.link.AdapterReady) << "still held by the other program";
  EXPECT_TRUE(h.Sent().empty());

  otherProgram.reset();  // it ends, or lets the adapter go
  h.servo.jv1.Rescan();  // the next scan, without a replug
  EXPECT_TRUE(h.link.AdapterReady);
  EXPECT_EQ(h.ui.memo, kAnnounced);
}

TEST_F(LockingBackendTest, TheAttachedAdapterIsHeldUntilItIsReleased) {
  LockedLink h(folder.path);
  h.bus.Plug(*h.adapter);
  ASSERT_TRUE(h.link.AdapterReady);
  SimBackend sim(h.bus);
  LockingBackend otherProgram(sim, folder.path);
  OpenResult second = otherProgram.Open(h.adapter->Path());
  EXPECT_EQ(second.device, nullptr);
  EXPECT_EQ(second.failure, OpenFailure::InUse);
  EXPECT_EQ(second.reason, LockingBackend::kInUseReason);

  h.bus.Unplug(*h.adapter);
  ASSERT_EQ(h.link.AdapterDevice, nullptr);
  h.bus.Plug(*h.adapter);  // the window takes it again...
  ASSERT_TRUE(h.link.AdapterReady);
  h.servo.attach.Release();  // ...and gives it up as the window closes
  second = otherProgram.Open(h.adapter->Path());
  EXPECT_NE(second.device, nullptr) << second.reason;
}

// A device that says whether it was closed and lost, to see the wrapper
// pass both on.
class MarkedDevice : public HidDevice {
 public:
  explicit MarkedDevice(bool* closed) : closed_(closed) {}
  bool WriteReport(const Report&) override { return false; }
  ReadResult ReadReport(Report&, int) override { return ReadResult::Failed; }
  std::string ProductString() override { return "Marked"; }
  void Close() override { *closed_ = true; }
  bool Lost() const override { return true; }

 private:
  bool* closed_;
};

class ScriptedBackend : public HidBackend {
 public:
  std::vector<HidDeviceInfo> Enumerate(std::uint16_t, std::uint16_t) override { return {}; }
  OpenResult Open(const std::string&) override {
    ++opens;
    OpenResult result;
    if (refuse) {
      result.failure = OpenFailure::PermissionDenied;
      result.reason = "Permission denied";
    } else {
      result.device = std::make_unique<MarkedDevice>(&closed);
    }
    return result;
  }
  bool refuse = false;
  bool closed = false;
  int opens = 0;
};

// A stand-in for a device node that the lock can open and flock.
std::string MakeNode(const std::string& folder, const char* name) {
  const std::string path = folder + "/" + name;
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd >= 0) close(fd);
  return path;
}

TEST_F(LockingBackendTest, TheLockGoesWithTheDeviceAndWithAFailedOpen) {
  ScriptedBackend inner;
  LockingBackend backend(inner, folder.path);
  AdapterLock probe(folder.path);
  const std::string path = MakeNode(folder.path, "hidraw3");

  inner.refuse = true;
  OpenResult refused = backend.Open(path);
  EXPECT_EQ(refused.failure, OpenFailure::PermissionDenied) << "the inner failure passes through";
  EXPECT_EQ(probe.Take(path), AdapterLock::Result::Taken) << "a failed open keeps no lock";
  probe.Release();

  inner.refuse = false;
  OpenResult opened = backend.Open(path);
  ASSERT_NE(opened.device, nullptr);
  EXPECT_TRUE(opened.device->Lost()) << "Lost is the inner device's";
  EXPECT_EQ(opened.device->ProductString(), "Marked");
  EXPECT_EQ(probe.Take(path), AdapterLock::Result::HeldElsewhere);
  opened.device->Close();
  EXPECT_TRUE(inner.closed);
  EXPECT_EQ(probe.Take(path), AdapterLock::Result::Taken) << "closing lets the lock go";
  probe.Release();

  opened = backend.Open(path);
  ASSERT_NE(opened.device, nullptr);
  EXPECT_EQ(probe.Take(path), AdapterLock::Result::HeldElsewhere);
  opened.device.reset();
  EXPECT_EQ(probe.Take(path), AdapterLock::Result::Taken) << "destroying lets the lock go";

  const int opensBefore = inner.opens;
  EXPECT_EQ(backend.Open(path).failure, OpenFailure::InUse);
  EXPECT_EQ(inner.opens, opensBefore) << "a held adapter is not opened";
}

TEST_F(LockingBackendTest, ALockThatCannotBeSetUpRefusesTheOpen) {
  ScriptedBackend inner;
  // A path that names no file (hidapi's libusb backend) is locked in the folder.
  LockingBackend backend(inner, folder.path + "/missing/deeper");
  const OpenResult result = backend.Open("1-2:1.0");
  EXPECT_EQ(result.device, nullptr);
  EXPECT_EQ(result.failure, OpenFailure::Other);
  EXPECT_NE(result.reason.find("missing/deeper"), std::string::npos) << result.reason;
  EXPECT_EQ(inner.opens, 0);
}

// A node the lock cannot read is one the backend cannot open either: its own
// failure (gone, no permission) is what the user is told. One that opens all
// the same is not used without its lock.
struct UnreadableNodeCase {
  const char* name;
  bool innerRefuses;
  OpenFailure failure;
};

void PrintTo(const UnreadableNodeCase& c, std::ostream* out) { *out << c.name; }

class UnreadableNode : public LockingBackendTest,
                       public ::testing::WithParamInterface<UnreadableNodeCase> {};

TEST_P(UnreadableNode, TheOpenSaysWhy) {
  const UnreadableNodeCase& c = GetParam();
  ScriptedBackend inner;
  inner.refuse = c.innerRefuses;
  LockingBackend backend(inner, folder.path);
  const OpenResult result = backend.Open(folder.path + "/no-such-hidraw");
  EXPECT_EQ(result.device, nullptr);
  EXPECT_EQ(result.failure, c.failure) << result.reason;
  EXPECT_EQ(inner.opens, 1);
  if (!c.innerRefuses) {
    EXPECT_TRUE(inner.closed) << "the unlocked device is closed at once";
    EXPECT_NE(result.reason.find("no-such-hidraw"), std::string::npos) << result.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, UnreadableNode,
    ::testing::Values(UnreadableNodeCase{"RefusedByTheBackend", true, OpenFailure::PermissionDenied},
                      UnreadableNodeCase{"OpenedAllTheSame", false, OpenFailure::Other}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
