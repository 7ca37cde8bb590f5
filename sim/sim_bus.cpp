/*
 * Owns the adapters through shared pointers, so a device can keep its adapter after the bus is
 * gone. Plug and Unplug go through SetPlugged, which checks that the adapter belongs here, changes
 * it and tells the listeners. ReplugQuietly changes the adapter without telling anyone.
 */
#include "sim/sim_bus.h"

#include <algorithm>
#include <stdexcept>

SimAdapter& SimBus::AddAdapter(std::string product) {
  // Adapters are never removed, so the count gives unique paths: the first is sim:adapter-1.
  const std::string path = "sim:adapter-" + std::to_string(adapters_.size() + 1);
  adapters_.push_back(std::make_shared<SimAdapter>(path, std::move(product)));
  return *adapters_.back();
}

std::shared_ptr<SimAdapter> SimBus::Find(const std::string& path) const {
  for (const auto& adapter : adapters_) {
    if (adapter->Path() == path) return adapter;
  }
  return nullptr;
}

void SimBus::Plug(SimAdapter& adapter) { SetPlugged(adapter, true); }

void SimBus::Unplug(SimAdapter& adapter) { SetPlugged(adapter, false); }

void SimBus::ReplugQuietly(SimAdapter& adapter) {
  // Compared by pointer, since an adapter of another bus can have the same path.
  if (!Find(adapter.Path()) || Find(adapter.Path()).get() != &adapter)
    throw std::invalid_argument("adapter " + adapter.Path() + " is not on this bus");
  if (!adapter.Plugged()) return;
  // Going false then true raises PlugCount and empties the pending answers, with no listener
  // called.
  adapter.SetPlugged(false);
  adapter.SetPlugged(true);
}

void SimBus::SetPlugged(SimAdapter& adapter, bool plugged) {
  const bool ours = std::any_of(adapters_.begin(), adapters_.end(),
                                [&](const auto& a) { return a.get() == &adapter; });
  if (!ours) throw std::invalid_argument("adapter " + adapter.Path() + " is not on this bus");
  if (adapter.Plugged() == plugged) return;
  adapter.SetPlugged(plugged);
  // A copy, so that a listener may subscribe or unsubscribe meanwhile; one
  // that unsubscribed is not called any more.
  const auto listeners = listeners_;
  for (const auto& [id, onChange] : listeners) {
    // Checked against the live list, so a listener removed by an earlier one is skipped.
    const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                        [id = id](const auto& l) { return l.first == id; });
    if (stillThere) onChange();
  }
}

std::vector<HidDeviceInfo> SimBus::PluggedDevices() const {
  std::vector<HidDeviceInfo> devices;
  for (const auto& adapter : adapters_) {
    if (!adapter->Plugged()) continue;
    devices.push_back({adapter->Path(), adapter->VendorId(), adapter->ProductId(),
                       adapter->Product()});
  }
  return devices;
}

SimBus::ListenerId SimBus::Subscribe(std::function<void()> onChange) {
  // Ids start at 1 and are never reused; unsubscribing an unknown id changes nothing.
  const ListenerId id = nextListener_++;
  listeners_.emplace_back(id, std::move(onChange));
  return id;
}

void SimBus::Unsubscribe(ListenerId id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}
