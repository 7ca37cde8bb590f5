/*
 * Lists the adapters that carry the adapter's vendor and product ids, sorted by hidapi path, and
 * turns a user's name for one, either its path or its 1-based number in that list, back into a
 * path. ResolveAdapter expects the vector NamedAdapters returns, so that its numbers match
 * `servoctl list`. ChosenAdapterBackend then filters every later enumeration down to the path
 * given to Choose.
 */
#include "adapter_names.h"

#include <algorithm>

std::vector<HidDeviceInfo> NamedAdapters(HidBackend& backend) {
  std::vector<HidDeviceInfo> adapters = backend.Enumerate(kAdapterVendorId, kAdapterProductId);
  // Sorting by path keeps the numbers the same from run to run while the same adapters stay
  // plugged in.
  std::sort(adapters.begin(), adapters.end(),
            [](const HidDeviceInfo& a, const HidDeviceInfo& b) { return a.path < b.path; });
  return adapters;
}

std::optional<std::string> ResolveAdapter(const std::vector<HidDeviceInfo>& adapters,
                                          const std::string& name, std::string& error) {
  // An exact path is tried before any number, so a path made only of digits still names itself.
  for (const HidDeviceInfo& a : adapters)
    if (a.path == name) return a.path;
  // At most four digits, so std::stoul cannot overflow. "0" and numbers past the end fall through
  // to the error; with three adapters, "2" gives adapters[1].path.
  const bool number = !name.empty() && name.size() <= 4 &&
                      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (number) {
    const std::size_t index = std::stoul(name);
    if (index >= 1 && index <= adapters.size()) return adapters[index - 1].path;
  }
  error = "no adapter '" + name + "'; ";
  if (adapters.empty()) {
    error += "none is present";
  } else {
    error += "present:";
    for (std::size_t i = 0; i < adapters.size(); ++i)
      error += (i ? ", " : " ") + std::to_string(i + 1) + " " + adapters[i].path;
  }
  return std::nullopt;
}

std::vector<HidDeviceInfo> ChosenAdapterBackend::Enumerate(std::uint16_t vendorId,
                                                           std::uint16_t productId) {
  std::vector<HidDeviceInfo> all = inner_.Enumerate(vendorId, productId);
  if (!path_.empty())
    std::erase_if(all, [this](const HidDeviceInfo& d) { return d.path != path_; });
  return all;
}
