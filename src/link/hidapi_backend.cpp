#include "link/hidapi_backend.h"

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cwchar>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

std::string Narrow(const wchar_t* text) {
  std::string out;
  if (!text) return out;
  for (; *text; ++text) {
    // Product strings are ASCII in practice; anything else becomes '?'
    // rather than a half-converted byte.
    const wchar_t c = *text;
    out.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
  }
  return out;
}

class HidapiDevice : public HidDevice {
 public:
  explicit HidapiDevice(hid_device* handle) : handle_(handle) {}
  ~HidapiDevice() override { Close(); }

  // hid_write sends the buffer as it is: byte 0 is the report ID (4), which
  // the hidraw driver passes to the kernel with the report.
  bool WriteReport(const Report& report) override {
    if (!handle_) return false;
    errno = 0;
    if (hid_write(handle_, report.data(), report.size()) >= 0) return true;
    if (WriteErrorMeansGone(errno)) lost_ = true;
    return false;
  }

  // hidapi's hidraw backend returns what read(2) on the hidraw node gives.
  // For a device with numbered reports the kernel hands the report on as it
  // came over USB, report ID first; so byte 0 is the report ID and the
  // status byte is byte 1, as the protocol expects. (A device without
  // numbered reports would start with the status byte; the adapter numbers
  // its reports.)
  ReadResult ReadReport(Report& report, int waitMs) override {
    if (!handle_) return ReadResult::Failed;
    Report incoming{};
    const int n = ReadThroughSignals(
        [&](int ms) { return hid_read_timeout(handle_, incoming.data(), incoming.size(), ms); },
        waitMs);
    if (n < 0) {
      // A wait that ends without a report gives 0; -1 is the device failing
      // (hidraw: the node hung up; libusb: the transfer ended with the device).
      lost_ = true;
      return ReadResult::Failed;
    }
    if (n == 0) return ReadResult::TimedOut;
    // A short report fills only its own bytes; the rest keep what the
    // buffer held, as with a full-size read.
    std::memcpy(report.data(), incoming.data(), static_cast<std::size_t>(n));
    return ReadResult::Ok;
  }

  std::string ProductString() override {
    if (!handle_) return {};
    wchar_t text[256] = {};
    if (hid_get_product_string(handle_, text, 255) != 0) return {};
    return Narrow(text);
  }

  void Close() override {
    if (handle_) hid_close(handle_);
    handle_ = nullptr;
  }

  bool Lost() const override { return lost_; }

 private:
  hid_device* handle_;
  bool lost_ = false;
};

}  // namespace

HidapiBackend::HidapiBackend() { hid_init(); }
HidapiBackend::~HidapiBackend() { hid_exit(); }

std::vector<HidDeviceInfo> HidapiBackend::Enumerate(std::uint16_t vendorId,
                                                    std::uint16_t productId) {
  std::vector<HidDeviceInfo> found;
  hid_device_info* list = hid_enumerate(vendorId, productId);
  for (hid_device_info* d = list; d; d = d->next) {
    HidDeviceInfo info;
    info.path = d->path ? d->path : "";
    info.vendorId = d->vendor_id;
    info.productId = d->product_id;
    info.product = Narrow(d->product_string);
    found.push_back(std::move(info));
  }
  hid_free_enumeration(list);
  return found;
}

OpenResult HidapiBackend::Open(const std::string& path) {
  OpenSteps steps;
  steps.open = [](const std::string& p, std::string& reason) -> std::unique_ptr<HidDevice> {
    if (hid_device* handle = hid_open_path(p.c_str())) return std::make_unique<HidapiDevice>(handle);
    const wchar_t* why = hid_error(nullptr);
    reason = why ? Narrow(why) : "";
    return nullptr;
  };
  steps.explain = [](const std::string& p) {
#ifdef _WIN32
    (void)p;
    return 0;
#else
    return access(p.c_str(), R_OK | W_OK) == 0 ? 0 : errno;
#endif
  };
  return OpenThenExplain(path, steps);
}

bool PathNamesFile(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  return !path.empty() && path.front() == '/';
#endif
}

bool WriteErrorMeansGone(int error) {
#ifdef _WIN32
  // hidapi's Windows backend keeps no errno: every failed write counts.
  (void)error;
  return true;
#else
  return error == ENODEV || error == ESHUTDOWN || error == EIO || error == ENXIO;
#endif
}

OpenResult OpenThenExplain(const std::string& path, const OpenSteps& steps) {
  OpenResult result;
  std::string hidapiReason;
  result.device = steps.open(path, hidapiReason);
  if (result.device) return result;
  // hidapi's own words rarely say what the user can do; a device node's
  // permissions do ("permission denied" is nearly always a missing udev rule).
  if (PathNamesFile(path)) {
    if (const int error = steps.explain(path); error != 0) {
      result.failure = (error == EACCES || error == EPERM) ? OpenFailure::PermissionDenied
                       : (error == ENOENT || error == ENODEV || error == ENXIO)
                           ? OpenFailure::Gone
                           : OpenFailure::Other;
      result.reason = std::strerror(error);
      return result;
    }
  }
  result.failure = OpenFailure::Other;
  result.reason = hidapiReason.empty() ? "the device could not be opened" : hidapiReason;
  return result;
}

int ReadThroughSignals(const TimedRead& read, int waitMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
  int wait = waitMs;
  for (;;) {
    errno = 0;
    const int n = read(wait);
    if (n >= 0 || errno != EINTR) return n;
    if (waitMs < 0) continue;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Time is up: one more look without waiting, so an answer that came with
    // the signal is not missed.
    wait = static_cast<int>(std::max<long long>(left, 0));
    if (left <= 0) {
      errno = 0;
      const int last = read(0);
      return last >= 0 || errno != EINTR ? last : 0;
    }
  }
}
