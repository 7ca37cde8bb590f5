#pragma once

// The simulated USB bus: the adapters that exist in a test or in the demo,
// which of them are plugged in, and who is told when that changes.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "sim/sim_adapter.h"

class SimBus {
 public:
  using ListenerId = int;

  SimBus() = default;
  SimBus(const SimBus&) = delete;
  SimBus& operator=(const SimBus&) = delete;

  // A new adapter, not plugged in, at path "sim:adapter-<n>" (n counts from
  // 1). It lives as long as the bus, or longer while a device holds it.
  SimAdapter& AddAdapter(std::string product = SimAdapter::kDefaultProduct);
  std::size_t AdapterCount() const { return adapters_.size(); }
  SimAdapter& Adapter(std::size_t index) { return *adapters_.at(index); }
  // Null when no adapter has that path.
  std::shared_ptr<SimAdapter> Find(const std::string& path) const;

  // Plugging or unplugging tells every listener, synchronously; doing what
  // is already so tells nobody. An unplugged adapter's open devices fail
  // from then on, also after it is plugged in again. Throws
  // std::invalid_argument for an adapter of another bus.
  void Plug(SimAdapter& adapter);
  void Unplug(SimAdapter& adapter);
  // Pulled and put back under the same path faster than the host looks: the
  // open devices die, and nobody is told (no event arrives, or the platform
  // reuses the path). Only a plugged adapter can be replugged.
  void ReplugQuietly(SimAdapter& adapter);

  // The plugged adapters, as an enumeration sees them.
  std::vector<HidDeviceInfo> PluggedDevices() const;

  // Listeners may subscribe and unsubscribe while being told.
  ListenerId Subscribe(std::function<void()> onChange);
  void Unsubscribe(ListenerId id);

 private:
  void SetPlugged(SimAdapter& adapter, bool plugged);

  std::vector<std::shared_ptr<SimAdapter>> adapters_;
  std::vector<std::pair<ListenerId, std::function<void()>>> listeners_;
  ListenerId nextListener_ = 1;
};
