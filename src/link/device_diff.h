#pragma once

#include <vector>

#include "link/hid_device.h"

// What changed between two enumerations, compared by device path: a device
// object from an earlier scan is never trusted to still mean anything.
struct DeviceDiff {
  std::vector<HidDeviceInfo> arrived;  // in the order of the new scan
  std::vector<HidDeviceInfo> removed;  // in the order of the old scan
};

DeviceDiff DiffByPath(const std::vector<HidDeviceInfo>& before,
                      const std::vector<HidDeviceInfo>& after);
