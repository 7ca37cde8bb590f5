#pragma once

// The real adapter, through hidapi (hidraw backend on Linux). hidapi is not
// thread-safe: create and use all of this on the UI thread only.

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
