// Without udev (macOS, the BSDs, or a Linux build without it): nothing tells
// us of a device plugged in or out, so the link looks once a second.
#include "link/change_sources.h"

std::vector<std::unique_ptr<DeviceChangeSource>> PlatformChangeSources() {
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  sources.push_back(MakePeriodicRescan());
  return sources;
}
