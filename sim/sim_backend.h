#pragma once

// Finds and opens the simulated adapters of a bus, as the hidapi backend does
// the real ones.

#include <cstdint>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "sim/sim_device.h"

class SimBus;

class SimBackend : public HidBackend {
 public:
  // The bus must outlive the backend; opened devices may outlive both.
  explicit SimBackend(SimBus& bus, SimDeviceOptions options = {});

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  // Fails with Gone ("No such device") for a path that is not plugged in,
  // and as the adapter says when it refuses to be opened.
  OpenResult Open(const std::string& path) override;

 private:
  SimBus& bus_;
  SimDeviceOptions options_;
};
