#pragma once

// The HID device controller: notices adapters coming and going and hands one
// out for exclusive use. Every notification from the platform triggers an
// enumeration of our vendor and product ID, compared with the last one by
// path. Arrivals are reported for every matching device (also those present
// when Start runs); removals only for the device checked out.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/device_change_source.h"
#include "link/hid_device.h"

class DeviceController {
 public:
  // sources are tried in order; the first that starts is used. The last one
  // should always start (a periodic rescan).
  DeviceController(HidBackend& backend, std::vector<std::unique_ptr<DeviceChangeSource>> sources);
  ~DeviceController();

  std::function<void(const HidDeviceInfo&)> OnArrival;
  std::function<void(const HidDeviceInfo&)> OnDeviceUnplug;

  // Starts the change source and scans once. Call it once the event loop
  // runs, so that an adapter plugged in before start arrives like any other.
  void Start();
  // Enumerate and compare now.
  void Rescan();

  // Opens a present device with these IDs that is not checked out yet.
  // result.device is null when there is none or it cannot be opened; path
  // receives the device's path.
  OpenResult CheckOutByID(std::uint16_t vendorId, std::uint16_t productId, std::string& path);
  // Gives a checked-out device up again (the caller has closed it).
  void CheckIn(const std::string& path);

  // While held, notifications are kept and delivered when released, so a
  // long procedure sees a pulled adapter only as failing exchanges.
  void SetHeld(bool held);

  const std::vector<HidDeviceInfo>& Present() const { return present_; }
  int ActiveSource() const { return activeSource_; }

 private:
  void Changed();

  HidBackend& backend_;
  std::vector<std::unique_ptr<DeviceChangeSource>> sources_;
  std::vector<HidDeviceInfo> present_;
  std::vector<std::string> checkedOut_;
  int activeSource_ = -1;
  bool held_ = false;
  bool pending_ = false;
  bool scanning_ = false;
};
