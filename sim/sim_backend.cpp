/*
 * Serves a SimBus through the HidBackend interface: Enumerate filters the bus's plugged devices by
 * ID pair, and Open looks a path up and gives a SimDevice shared ownership of its adapter.
 */
#include "sim/sim_backend.h"

#include <memory>

#include "sim/sim_bus.h"

SimBackend::SimBackend(SimBus& bus, SimDeviceOptions options) : bus_(bus), options_(options) {}

std::vector<HidDeviceInfo> SimBackend::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
  std::vector<HidDeviceInfo> matching;
  for (HidDeviceInfo& info : bus_.PluggedDevices()) {
    if (info.vendorId == vendorId && info.productId == productId) matching.push_back(std::move(info));
  }
  return matching;
}

OpenResult SimBackend::Open(const std::string& path) {
  OpenResult result;
  const std::shared_ptr<SimAdapter> adapter = bus_.Find(path);
  // An unknown path and an unplugged adapter both give Gone, even when the adapter would also
  // refuse.
  if (!adapter || !adapter->Plugged()) {
    result.failure = OpenFailure::Gone;
    result.reason = "No such device";
  } else if (adapter->OpenRefusal() != OpenFailure::None) {
    result.failure = adapter->OpenRefusal();
    result.reason = adapter->OpenRefusalReason();
  } else {
    adapter->CountOpen();
    result.device = std::make_unique<SimDevice>(adapter, options_);
  }
  return result;
}
