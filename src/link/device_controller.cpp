#include "link/device_controller.h"

#include <algorithm>

#include "link/device_diff.h"

namespace {
bool HasPath(const std::vector<HidDeviceInfo>& devices, const std::string& path) {
  return std::any_of(devices.begin(), devices.end(),
                     [&](const HidDeviceInfo& d) { return d.path == path; });
}
}  // namespace

DeviceController::DeviceController(HidBackend& backend,
                                   std::vector<std::unique_ptr<DeviceChangeSource>> sources)
    : backend_(backend),
      sources_(std::move(sources)),
      self_(std::make_shared<DeviceController*>(this)) {}

DeviceController::~DeviceController() = default;

void DeviceController::Start() {
  for (std::size_t i = 0; i < sources_.size() && activeSource_ < 0; ++i)
    if (sources_[i]->Start([this] { Changed(); })) activeSource_ = static_cast<int>(i);
  if (retrySource_)
    retrySource_->Start([this] {
      if (!failedOpens_.empty()) Changed();
    });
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

bool DeviceController::IsCheckedOut(const std::string& path) const {
  return std::find(checkedOut_.begin(), checkedOut_.end(), path) != checkedOut_.end();
}

void DeviceController::Unplugged(const HidDeviceInfo& device) {
  if (OnDeviceUnplug) OnDeviceUnplug(device);
  // The handler normally checks it in; make sure a path that is gone is
  // never counted as held.
  std::erase(checkedOut_, device.path);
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
    ScanOnce();
  } while (pending_ && !held_);
  scanning_ = false;
}

void DeviceController::ScanOnce() {
  std::vector<HidDeviceInfo> now = backend_.Enumerate(kAdapterVendorId, kAdapterProductId);

  // A lost device is removed whatever the enumeration says. If its path is
  // listed again, that is a new device; it is tried at the next look rather
  // than now, so that a device that fails as soon as it is opened cannot
  // keep the scan going round.
  std::vector<HidDeviceInfo> before = present_;
  const std::vector<std::string> lost = std::move(lost_);
  lost_.clear();
  for (const std::string& path : lost) {
    std::erase_if(before, [&](const HidDeviceInfo& d) { return d.path == path; });
    if (!IsCheckedOut(path)) continue;
    auto known = std::find_if(present_.begin(), present_.end(),
                              [&](const HidDeviceInfo& d) { return d.path == path; });
    Unplugged(known != present_.end()
                  ? *known
                  : HidDeviceInfo{path, kAdapterVendorId, kAdapterProductId, {}});
  }
  const auto justLost = [&](const std::string& path) {
    return std::find(lost.begin(), lost.end(), path) != lost.end();
  };

  const DeviceDiff diff = DiffByPath(before, now);
  present_ = now;
  for (const HidDeviceInfo& gone : diff.removed) {
    failedOpens_.erase(gone.path);
    if (IsCheckedOut(gone.path)) Unplugged(gone);
  }
  for (const HidDeviceInfo& added : diff.arrived) {
    if (justLost(added.path))
      failedOpens_.insert(added.path);
    else if (OnArrival)
      OnArrival(added);
  }

  // Devices that could not be opened and are still here: when one opens
  // now, it arrives again and is checked out as any other. A failure stays
  // silent; the user was told the first time.
  const std::set<std::string> failed = failedOpens_;
  for (const std::string& path : failed) {
    if (!HasPath(now, path)) {
      failedOpens_.erase(path);
      continue;
    }
    if (justLost(path) || HasPath(diff.arrived, path) || IsCheckedOut(path)) continue;
    // Its arrival would run the attach again on the device already held and
    // wipe what the user sees of it; the retry waits until that one is let go.
    if (!checkedOut_.empty()) continue;
    OpenResult trial = backend_.Open(path);
    if (!trial.device) continue;
    trial.device->Close();
    failedOpens_.erase(path);
    for (const HidDeviceInfo& d : now)
      if (d.path == path && OnArrival) OnArrival(d);
  }
}

OpenResult DeviceController::CheckOutByID(std::uint16_t vendorId, std::uint16_t productId,
                                          std::string& path) {
  // The first failure is the one to tell; a later device that opens wins.
  OpenResult firstFailure;
  for (const HidDeviceInfo& d : present_) {
    if (d.vendorId != vendorId || d.productId != productId) continue;
    if (IsCheckedOut(d.path)) continue;
    OpenResult opened = backend_.Open(d.path);
    if (opened.device) {
      failedOpens_.erase(d.path);
      checkedOut_.push_back(d.path);
      path = d.path;
      return opened;
    }
    if (opened.failure != OpenFailure::Gone) failedOpens_.insert(d.path);
    if (firstFailure.failure == OpenFailure::None) firstFailure = std::move(opened);
  }
  return firstFailure;
}

void DeviceController::CheckIn(const std::string& path) { std::erase(checkedOut_, path); }

void DeviceController::DeviceLost(const std::string& path) {
  if (!IsCheckedOut(path)) return;
  if (std::find(lost_.begin(), lost_.end(), path) != lost_.end()) return;
  lost_.push_back(path);
  pending_ = true;
  if (post_)
    post_([weak = std::weak_ptr<DeviceController*>(self_)] {
      if (const auto self = weak.lock()) (*self)->Changed();
    });
}
