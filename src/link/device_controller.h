#pragma once

// The HID device controller: notices adapters coming and going and hands one
// out for exclusive use. Every notification from the platform triggers an
// enumeration of our vendor and product ID, compared with the last one by
// path. Arrivals are reported for every matching device (also those present
// when Start runs); removals only for the device checked out.
//
// A path alone does not tell whether it is still the same device: one pulled
// and put back between two scans keeps its path on some platforms. So a held
// device that reports itself lost counts as removed at the next scan, and
// arrives anew if its path is still there. A device that could not be opened
// (no permission, held by another program) is tried again while it stays
// present, so that the cause can go away without a replug; while another
// device is checked out, that retry waits until it is checked in.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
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
  DeviceController(const DeviceController&) = delete;
  DeviceController& operator=(const DeviceController&) = delete;

  // Defers a call until the running handler has returned (the window posts
  // it to its event loop). Without one, a lost device is dealt with at the
  // next scan that something else asks for.
  using Post = std::function<void(std::function<void()>)>;
  void SetPost(Post post) { post_ = std::move(post); }
  // Its ticks try again the devices that could not be opened; nothing is
  // enumerated while there are none. Started by Start.
  void SetRetrySource(std::unique_ptr<DeviceChangeSource> source) {
    retrySource_ = std::move(source);
  }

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
  // The checked-out device at path failed in a way that shows it is gone.
  // Its removal is delivered after the running handler, never inside it.
  void DeviceLost(const std::string& path);
  // Devices present that could not be opened and will be tried again.
  const std::set<std::string>& FailedOpens() const { return failedOpens_; }

  // While held, notifications are kept and delivered when released, so a
  // long procedure sees a pulled adapter only as failing exchanges.
  void SetHeld(bool held);

  const std::vector<HidDeviceInfo>& Present() const { return present_; }
  int ActiveSource() const { return activeSource_; }

 private:
  void Changed();
  void ScanOnce();
  bool IsCheckedOut(const std::string& path) const;
  // Delivers the unplug of a held device and forgets that it was held.
  void Unplugged(const HidDeviceInfo& device);

  HidBackend& backend_;
  std::vector<std::unique_ptr<DeviceChangeSource>> sources_;
  std::unique_ptr<DeviceChangeSource> retrySource_;
  Post post_;
  // Posted calls hold it weakly: a controller that is gone is not called.
  std::shared_ptr<DeviceController*> self_;
  std::vector<HidDeviceInfo> present_;
  std::vector<std::string> checkedOut_;
  std::vector<std::string> lost_;
  std::set<std::string> failedOpens_;
  int activeSource_ = -1;
  bool held_ = false;
  bool pending_ = false;
  bool scanning_ = false;
};
