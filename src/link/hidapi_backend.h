#pragma once

// The real adapter, through hidapi (hidraw or libusb backend on Linux, the
// platform's own elsewhere). hidapi is not thread-safe: create and use all of
// this on the UI thread only.

#include <functional>

#include "link/hid_device.h"

class HidapiBackend : public HidBackend {
 public:
  HidapiBackend();
  ~HidapiBackend() override;
  HidapiBackend(const HidapiBackend&) = delete;
  HidapiBackend& operator=(const HidapiBackend&) = delete;

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  OpenResult Open(const std::string& path) override;
};

// The two steps of an open, apart so that their order can be tried without a
// device. hidapi opens; only when that fails, and only for a path that is a
// file, does the file system say why.
struct OpenSteps {
  // The device, or null with hidapi's words in reason.
  std::function<std::unique_ptr<HidDevice>(const std::string& path, std::string& reason)> open;
  // 0 when the file may be read and written, else the errno that says why not.
  std::function<int(const std::string& path)> explain;
};
OpenResult OpenThenExplain(const std::string& path, const OpenSteps& steps);

// Whether a hidapi path names a file that the file system can explain: an
// absolute path on POSIX systems (hidraw's "/dev/hidraw3"); never libusb's
// "1-2:1.0", a macOS service path or a Windows device interface.
bool PathNamesFile(const std::string& path);

// Whether a failed write's errno says that the device itself is gone rather
// than that one report did not go.
bool WriteErrorMeansGone(int error);

// One hid_read_timeout call with the wait it is given; its result, with errno
// set when it is -1.
using TimedRead = std::function<int(int waitMs)>;
// Reads as the device does: a wait cut short by a signal (hidraw's poll gives
// -1 with EINTR, e.g. at Ctrl-C) goes on for the rest of its time rather than
// counting as a device that failed. Returns the bytes read, 0 when the time
// ran out, -1 when the device failed. A negative waitMs waits without end.
int ReadThroughSignals(const TimedRead& read, int waitMs);
