#pragma once

// The platform's device notifications, in the order the device controller
// tries them: the udev monitor on Linux, WM_DEVICECHANGE on Windows, and a
// rescan every second where neither can be had (some containers refuse the
// udev netlink socket).

#include <memory>
#include <vector>

#include "link/device_change_source.h"

inline constexpr int kRescanIntervalMs = 1000;

std::unique_ptr<DeviceChangeSource> MakePeriodicRescan(int intervalMs = kRescanIntervalMs);
std::vector<std::unique_ptr<DeviceChangeSource>> PlatformChangeSources();
