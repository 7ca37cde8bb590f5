/*
 * Compares two enumerations by device path alone, so a device whose other fields changed counts as
 * neither arrived nor removed.
 */
#include "link/device_diff.h"

#include <algorithm>

namespace {
bool HasPath(const std::vector<HidDeviceInfo>& devices, const std::string& path) {
  return std::any_of(devices.begin(), devices.end(),
                     [&](const HidDeviceInfo& d) { return d.path == path; });
}
}  // namespace

DeviceDiff DiffByPath(const std::vector<HidDeviceInfo>& before,
                      const std::vector<HidDeviceInfo>& after) {
  DeviceDiff diff;
  // A path listed twice in the new scan arrives only once.
  for (const HidDeviceInfo& d : after)
    if (!HasPath(before, d.path) && !HasPath(diff.arrived, d.path)) diff.arrived.push_back(d);
  for (const HidDeviceInfo& d : before)
    if (!HasPath(after, d.path)) diff.removed.push_back(d);
  return diff;
}
