#pragma once

// Any backend, with one program per adapter: Open takes the adapter's lock
// (AdapterLock) before the device is opened, and the device it returns lets
// the lock go when it is closed or destroyed. A locked adapter is not opened
// at all, so not one report reaches it.

#include <memory>
#include <string>

#include "link/hid_device.h"

class LockingBackend : public HidBackend {
 public:
  // The text of an open refused because another program holds the adapter.
  static constexpr const char* kInUseReason = "The adapter is in use by another program.";

  // lockFolder: where the locks live; empty for the user's runtime folder.
  explicit LockingBackend(std::unique_ptr<HidBackend> inner, std::string lockFolder = {});
  // Over a backend owned elsewhere, which must outlive this one.
  explicit LockingBackend(HidBackend& inner, std::string lockFolder = {});

  std::vector<HidDeviceInfo> Enumerate(std::uint16_t vendorId, std::uint16_t productId) override;
  // Fails with InUse when another holder has the lock, with Other when the
  // lock cannot be set up; the inner backend is not asked then.
  OpenResult Open(const std::string& path) override;

 private:
  std::unique_ptr<HidBackend> owned_;
  HidBackend& inner_;
  std::string lockFolder_;
};
