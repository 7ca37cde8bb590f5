/*
 * Connects the core's HID interfaces to the page's Module.servoHid object. JsBackend lists and
 * opens devices by numeric id, and each JsDevice passes its writes, reads, product queries and
 * close to the transport under that id. A read takes a queued report at once and suspends the core
 * only when none is waiting and a wait was asked for. JsChangeSource keeps one callback that the
 * page fires through Changed(); JsSleep and JsLetPagePaint suspend the core so the browser can run
 * timers and paint.
 */
#include "js_transport.h"

#include <emscripten.h>
#include <emscripten/val.h>

#include <cstring>

using emscripten::val;

namespace {

// Result codes shared with webhid_transport.ts.
constexpr int kReadOk = 0, kReadTimedOut = 1;
// Codes that js_hid_open returns; Open reports any other code as OpenFailure::Other.
constexpr int kOpenOk = 0, kOpenDenied = 1, kOpenGone = 2;

// A device path is this prefix plus the transport's numeric id, for example "webhid:7", and Open
// reads the id back from that same form.
constexpr const char* kPathPrefix = "webhid:";

val Transport() { return val::module_property("servoHid"); }

}  // namespace

// Fills the 64 bytes at out from the queue without suspending; subarray is a view onto wasm
// memory, not a copy.
EM_JS(int, js_hid_try_read, (int id, std::uint8_t* out), {
  return Module.servoHid.tryRead(id, HEAPU8.subarray(out, out + 64));
});
EM_ASYNC_JS(int, js_hid_read, (int id, std::uint8_t* out, int waitMs), {
  const report = await Module.servoHid.read(id, waitMs);
  // The core waited for the device: the page had its turn to paint.
  Module.lastPaint = Date.now();
  if (typeof report === "number") return report;
  HEAPU8.set(report, out);
  return 0;
});
EM_ASYNC_JS(int, js_hid_write, (int id, const std::uint8_t* data), {
  const ok = await Module.servoHid.write(id, HEAPU8.slice(data, data + 64));
  return ok ? 1 : 0;
});
EM_ASYNC_JS(int, js_hid_open, (int id), {
  return await Module.servoHid.open(id);
});
EM_ASYNC_JS(void, js_sleep, (int ms), {
  await new Promise((resolve) => setTimeout(resolve, ms));
});
// A paint is due when none has been recorded yet or when 16 ms, about one frame, have passed since
// the last one.
EM_JS(int, js_paint_due, (), {
  const now = Date.now();
  if (Module.lastPaint === undefined || now - Module.lastPaint >= 16) return 1;
  return 0;
});
EM_ASYNC_JS(void, js_yield_to_page, (), {
  await new Promise((resolve) => setTimeout(resolve, 0));
  Module.lastPaint = Date.now();
});

namespace {

class JsDevice : public HidDevice {
 public:
  explicit JsDevice(int id) : id_(id) {}
  ~JsDevice() override { Close(); }

  bool WriteReport(const Report& report) override {
    if (closed_) return false;
    return js_hid_write(id_, report.data()) == 1;
  }

  ReadResult ReadReport(Report& report, int waitMs) override {
    if (closed_) return ReadResult::Failed;
    int code = js_hid_try_read(id_, report.data());
    // With waitMs 0 the read never suspends: a try that times out is returned at once as TimedOut.
    if (code == kReadTimedOut && waitMs > 0) code = js_hid_read(id_, report.data(), waitMs);
    if (code == kReadOk) return ReadResult::Ok;
    if (code == kReadTimedOut) return ReadResult::TimedOut;
    return ReadResult::Failed;
  }

  std::string ProductString() override {
    if (closed_) return {};
    return Transport().call<std::string>("product", id_);
  }

  void Close() override {
    if (closed_) return;
    closed_ = true;
    Transport().call<void>("close", id_);
  }

  // Still asks the transport after Close, whereas the other methods return early once closed_ is
  // set.
  bool Lost() const override { return Transport().call<bool>("lost", id_); }

 private:
  int id_;
  bool closed_ = false;
};

}  // namespace

std::vector<HidDeviceInfo> JsBackend::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
  std::vector<HidDeviceInfo> devices;
  const val list = Transport().call<val>("list");
  const int count = list["length"].as<int>();
  for (int i = 0; i < count; ++i) {
    const val d = list[i];
    HidDeviceInfo info;
    info.path = kPathPrefix + std::to_string(d["id"].as<int>());
    info.vendorId = static_cast<std::uint16_t>(d["vendorId"].as<int>());
    info.productId = static_cast<std::uint16_t>(d["productId"].as<int>());
    info.product = d["product"].as<std::string>();
    if (info.vendorId == vendorId && info.productId == productId) devices.push_back(info);
  }
  return devices;
}

OpenResult JsBackend::Open(const std::string& path) {
  OpenResult result;
  // A path that does not begin with "webhid:" gets the same failure as a device that has vanished.
  if (path.rfind(kPathPrefix, 0) != 0) {
    result.failure = OpenFailure::Gone;
    result.reason = "No such device";
    return result;
  }
  const int id = std::stoi(path.substr(std::strlen(kPathPrefix)));
  const int code = js_hid_open(id);
  if (code == kOpenOk) {
    result.device = std::make_unique<JsDevice>(id);
    return result;
  }
  // The browser says NotAllowedError when the system refuses (on Linux: no
  // udev rule), which the user is told as the window tells it.
  result.failure = code == kOpenDenied ? OpenFailure::PermissionDenied
                   : code == kOpenGone ? OpenFailure::Gone
                                       : OpenFailure::Other;
  result.reason = Transport().call<std::string>("lastError", id);
  return result;
}

bool JsChangeSource::Start(std::function<void()> onChange) {
  onChange_ = std::move(onChange);
  return true;
}

void JsChangeSource::Changed() {
  if (onChange_) onChange_();
}

void JsSleep(int ms) { js_sleep(ms); }

void JsLetPagePaint() {
  if (js_paint_due()) js_yield_to_page();
}
