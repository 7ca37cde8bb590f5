#include "link/device_controller.h"

#include <algorithm>

#include "link/device_diff.h"

DeviceController::DeviceController(HidBackend& backend,
                                   std::vector<std::unique_ptr<DeviceChangeSource>> sources)
    : backend_(backend), sources_(std::move(sources)) {}

DeviceController::~DeviceController() = default;

void DeviceController::Start() {
  for (std::size_t i = 0; i < sources_.size() && activeSource_ < 0; ++i)
    if (sources_[i]->Start([this] { Changed(); })) activeSource_ = static_cast<int>(i);
  Rescan();
}

void DeviceController::Changed() {
  if (held_) {
    pending_ = true;
    return;
  }
  Rescan();
}

void DeviceController::SetHeld(bool held) {
  held_ = held;
  if (!held_ && pending_) {
    pending_ = false;
    Rescan();
  }
}

void DeviceController::Rescan() {
  if (scanning_) {
    // A handler of this scan plugged or pulled something (the simulator
    // does); look again once it is done.
    pending_ = true;
    return;
  }
  scanning_ = true;
  do {
    pending_ = false;
    std::vector<HidDeviceInfo> now = backend_.Enumerate(kAdapterVendorId, kAdapterProductId);
    const DeviceDiff diff = DiffByPath(present_, now);
    present_ = std::move(now);
    for (const HidDeviceInfo& gone : diff.removed) {
      auto held = std::find(checkedOut_.begin(), checkedOut_.end(), gone.path);
      if (held == checkedOut_.end()) continue;
      if (OnDeviceUnplug) OnDeviceUnplug(gone);
      // The handler normally checks it in; make sure a path that is gone is
      // never counted as held.
      checkedOut_.erase(std::remove(checkedOut_.begin(), checkedOut_.end(), gone.path),
                        checkedOut_.end());
    }
    for (const HidDeviceInfo& added : diff.arrived)
      if (OnArrival) OnArrival(added);
  } while (pending_ && !held_);
  scanning_ = false;
}

OpenResult DeviceController::CheckOutByID(std::uint16_t vendorId, std::uint16_t productId,
                                          std::string& path) {
  for (const HidDeviceInfo& d : present_) {
    if (d.vendorId != vendorId || d.productId != productId) continue;
    if (std::find(checkedOut_.begin(), checkedOut_.end(), d.path) != checkedOut_.end()) continue;
    OpenResult opened = backend_.Open(d.path);
    if (opened.device) {
      checkedOut_.push_back(d.path);
      path = d.path;
    }
    return opened;
  }
  return {};
}

void DeviceController::CheckIn(const std::string& path) {
  checkedOut_.erase(std::remove(checkedOut_.begin(), checkedOut_.end(), path), checkedOut_.end());
}
