#pragma once

// One backend for several threads, each with its own adapter: Enumerate and
// Open take turns, and with Devices::Too every call on an opened device as
// well (for a backend that is not thread-safe at all, as the simulator). A
// real adapter's reads wait for its answer, so they keep their own pace.

#include <memory>
#include <mutex>

#include "link/hid_device.h"

class SerializedBackend : public HidBackend {
 public:
  enum class Devices { Free, Too };
  // inner must outlive it and every device it opens.
  SerializedBackend(HidBackend& inner, Devices devices);

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  OpenResult Open(const std::string& path) override;
  // The turn every call takes, for whoever must act on the inner backend's
  // world between them.
  std::mutex& Turn() { return *turn_; }

 private:
  HidBackend& inner_;
  Devices devices_;
  std::shared_ptr<std::mutex> turn_;  // shared with the devices, which may outlive us
};
