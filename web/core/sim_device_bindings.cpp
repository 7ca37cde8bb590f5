// A simulated adapter with its servo, seen as raw reports: the device behind
// the tests' fake WebHID. write() takes the 64 bytes the host sends (report
// ID first); read() gives the next queued answer, or null.

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>

#include "sim/sim_adapter.h"
#include "sim/sim_bus.h"
#include "sim/sim_servo.h"

using namespace emscripten;

namespace {

class RawSimDevice {
 public:
  explicit RawSimDevice(int kind) : adapter_(bus_.AddAdapter()) {
    adapter_.PlugServo(SimServo(kind));
  }

  bool Write(const std::string& bytes) {
    Report report{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), report.size()), report.begin());
    return adapter_.HostWrite(report);
  }

  val Read() {
    Report report{};
    if (adapter_.HostRead(report, 0) != HidDevice::ReadResult::Ok) return val::null();
    return val::global("Uint8Array").new_(typed_memory_view(report.size(), report.data()))
        .call<val>("slice");
  }

  std::string Product() const { return adapter_.Product(); }
  std::string ServoName() const { return adapter_.Servo().Name(); }
  void SetServoKind(int kind) { adapter_.PlugServo(SimServo(kind)); }
  void SetServoName(const std::string& name) { adapter_.Servo().SetName(name); }
  void UnplugServo() { adapter_.UnplugServo(); }
  int ReceivedCount() const { return static_cast<int>(adapter_.Received().size()); }

 private:
  SimBus bus_;
  SimAdapter& adapter_;
};

}  // namespace

EMSCRIPTEN_BINDINGS(sim_device) {
  class_<RawSimDevice>("RawSimDevice")
      .constructor<int>()
      .function("write", &RawSimDevice::Write)
      .function("read", &RawSimDevice::Read)
      .function("product", &RawSimDevice::Product)
      .function("servoName", &RawSimDevice::ServoName)
      .function("setServoKind", &RawSimDevice::SetServoKind)
      .function("setServoName", &RawSimDevice::SetServoName)
      .function("unplugServo", &RawSimDevice::UnplugServo)
      .function("receivedCount", &RawSimDevice::ReceivedCount);
}
