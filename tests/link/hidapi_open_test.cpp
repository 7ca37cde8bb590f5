// The hidapi backend opens first and asks the file system only afterwards,
// and only for a path that is a file: libusb's "1-2:1.0" and macOS's service
// paths are no files, and asking first would refuse every one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fake_device.h"
#include "link/hidapi_backend.h"

namespace {

struct OpenCase {
  const char* name;
  const char* path;
  bool hidapiOpens;
  const char* hidapiReason;  // when it does not
  int fileError;             // what access() would say (0: may open)
  OpenFailure failure;
  std::string reason;
  std::vector<std::string> steps;  // the steps taken, in order
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

class OpenOrder : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenOrder, HidapiFirstThenTheFileSystemForFilesOnly) {
  const OpenCase& c = GetParam();
  std::vector<std::string> steps;
  OpenSteps open;
  open.open = [&](const std::string& path, std::string& reason) -> std::unique_ptr<HidDevice> {
    EXPECT_EQ(path, c.path);
    steps.push_back("open");
    if (c.hidapiOpens) return std::make_unique<FakeDevice>();
    reason = c.hidapiReason;
    return nullptr;
  };
  open.explain = [&](const std::string& path) {
    EXPECT_EQ(path, c.path);
    steps.push_back("explain");
    return c.fileError;
  };
  const OpenResult result = OpenThenExplain(c.path, open);
  EXPECT_EQ(result.device != nullptr, c.hidapiOpens);
  EXPECT_EQ(result.failure, c.failure);
  EXPECT_EQ(result.reason, c.reason);
  EXPECT_EQ(steps, c.steps);
}

const std::vector<std::string> kOpenOnly = {"open"};
const std::vector<std::string> kOpenThenExplain = {"open", "explain"};

INSTANTIATE_TEST_SUITE_P(
    Paths, OpenOrder,
    ::testing::Values(
        OpenCase{"FilePathOpened", "/dev/hidraw3", true, "", EACCES, OpenFailure::None, "",
                 kOpenOnly},
        OpenCase{"FilePathDenied", "/dev/hidraw3", false, "Failed to open a device with path",
                 EACCES, OpenFailure::PermissionDenied, std::strerror(EACCES), kOpenThenExplain},
        OpenCase{"FilePathGone", "/dev/hidraw3", false, "Failed to open a device with path",
                 ENOENT, OpenFailure::Gone, std::strerror(ENOENT), kOpenThenExplain},
        OpenCase{"FilePathOtherwiseRefused", "/dev/hidraw3", false, "", EBUSY,
                 OpenFailure::Other, std::strerror(EBUSY), kOpenThenExplain},
        OpenCase{"FilePathThatMayBeOpenedKeepsHidapisWords", "/dev/hidraw3", false,
                 "hid_open_path: device busy", 0, OpenFailure::Other,
                 "hid_open_path: device busy", kOpenThenExplain},
        OpenCase{"LibusbPathOpenedThoughNoFile", "1-2:1.0", true, "", ENOENT, OpenFailure::None,
                 "", kOpenOnly},
        OpenCase{"LibusbPathFailingSaysWhatHidapiSays", "1-2:1.0", false,
                 "libusb_open failed: LIBUSB_ERROR_ACCESS", ENOENT, OpenFailure::Other,
                 "libusb_open failed: LIBUSB_ERROR_ACCESS", kOpenOnly},
        OpenCase{"ServicePathFailingWithoutWords", "DevSrvsID:4294971339", false, "", ENOENT,
                 OpenFailure::Other, "the device could not be opened", kOpenOnly}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HidapiBackend, APathThatIsNoFileIsNotCalledGone) {
  // The real backend: no hidapi device has this path, but the file system
  // must not be asked about it (it would answer "No such file").
  HidapiBackend backend;
  const OpenResult result = backend.Open("1-2:1.0");
  EXPECT_EQ(result.device, nullptr);
  EXPECT_EQ(result.failure, OpenFailure::Other);
  EXPECT_FALSE(result.reason.empty());
}

TEST(HidapiBackend, AMissingDeviceNodeIsGone) {
  HidapiBackend backend;
  const OpenResult result = backend.Open("/nonexistent/hidraw99");
  EXPECT_EQ(result.device, nullptr);
  EXPECT_EQ(result.failure, OpenFailure::Gone);
}

TEST(HidapiBackend, OnlyErrorsOfAVanishedDeviceMeanItIsGone) {
  for (const int error : {ENODEV, ESHUTDOWN, EIO, ENXIO}) EXPECT_TRUE(WriteErrorMeansGone(error)) << error;
  for (const int error : {0, EAGAIN, EINTR, ETIMEDOUT, EINVAL, EPIPE})
    EXPECT_FALSE(WriteErrorMeansGone(error)) << error;
}


// A signal that cuts hidraw's wait short (Ctrl-C in a batch) is not a lost
// adapter: the read waits out the rest of its time. Only a real failure
// gives -1.
struct SignalCase {
  const char* name;
  int waitMs;
  // What each hid_read_timeout call gives: bytes, 0, or -errno; the last
  // entry repeats.
  std::vector<int> script;
  int result;
  bool moreThanScript;  // the last entry was repeated until the time ran out
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class ReadSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ReadSignals, AnInterruptedWaitGoesOn) {
  const SignalCase& c = GetParam();
  std::vector<int> waits;
  const int result = ReadThroughSignals(
      [&](int ms) {
        const std::size_t at = std::min(waits.size(), c.script.size() - 1);
        waits.push_back(ms);
        const int step = c.script[at];
        if (step >= 0) return step;
        errno = -step;
        return -1;
      },
      c.waitMs);
  EXPECT_EQ(result, c.result);
  if (c.moreThanScript)
    EXPECT_GT(waits.size(), c.script.size());
  else
    EXPECT_EQ(waits.size(), c.script.size());
  for (std::size_t i = 1; i < waits.size(); ++i)
    EXPECT_LE(waits[i], waits[i - 1]) << "a retry waits only for the time left";
  if (c.waitMs >= 0) {
    for (const int ms : waits) EXPECT_LE(ms, c.waitMs);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ReadSignals,
    ::testing::Values(SignalCase{"AReport", 100, {64}, 64, false},
                      SignalCase{"NothingInTime", 100, {0}, 0, false},
                      SignalCase{"SignalsThenAReport", 1000, {-EINTR, -EINTR, 64}, 64, false},
                      SignalCase{"SignalsUntilTheTimeIsUp", 20, {-EINTR}, 0, true},
                      SignalCase{"NoWaitASignalThenAReport", 0, {-EINTR, 64}, 64, false},
                      SignalCase{"ForeverThroughSignals", -1, {-EINTR, -EINTR, 64}, 64, false},
                      SignalCase{"TheDeviceFails", 100, {-EIO}, -1, false},
                      SignalCase{"ASignalThenTheDeviceFails", 100, {-EINTR, -ENODEV}, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
