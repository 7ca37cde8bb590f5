/*
 * Wraps a shared simulated adapter as a host device. It remembers the adapter's plug count at
 * opening, so any unplug ends this handle for good, even a quick replug.
 */
#include "sim/sim_device.h"

#include <chrono>
#include <thread>

#include "sim/sim_adapter.h"

SimDevice::SimDevice(std::shared_ptr<SimAdapter> adapter, SimDeviceOptions options)
    : adapter_(std::move(adapter)), options_(options), plugCount_(adapter_->PlugCount()) {}

bool SimDevice::Usable() const {
  // Equal counts mean no unplug since opening. After a replug the count differs, so the handle
  // stays unusable even though the adapter is plugged in.
  return !closed_ && adapter_->Plugged() && adapter_->PlugCount() == plugCount_;
}

bool SimDevice::Lost() const {
  // Unlike Usable, a closed device never reports itself lost.
  return !closed_ && !(adapter_->Plugged() && adapter_->PlugCount() == plugCount_);
}

bool SimDevice::WriteReport(const Report& report) {
  return Usable() && adapter_->HostWrite(report);
}

HidDevice::ReadResult SimDevice::ReadReport(Report& report, int waitMs) {
  if (!Usable()) return ReadResult::Failed;
  const ReadResult result = adapter_->HostRead(report, waitMs);
  if (result == ReadResult::TimedOut && options_.realTimeWaits && waitMs > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  }
  return result;
}

std::string SimDevice::ProductString() { return Usable() ? adapter_->Product() : std::string(); }
