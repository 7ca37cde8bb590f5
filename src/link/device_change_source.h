#pragma once

#include <functional>

// Tells that the set of plugged devices may have changed; the controller then
// enumerates again and compares by path. A udev monitor, a Windows device
// message, a periodic rescan or the simulator's plug and unplug.
class DeviceChangeSource {
 public:
  virtual ~DeviceChangeSource() = default;
  // Starts watching; onChange runs on the UI thread. False when this source
  // cannot watch here (the caller then falls back to a periodic rescan).
  virtual bool Start(std::function<void()> onChange) = 0;
};
