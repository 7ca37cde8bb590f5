#pragma once

// Adapter attach, check and detach: reserves the adapter when it arrives,
// checks once that it is in mode 1 (switching it from mode 0), tells the
// user, drives the connection indicator and starts and stops the poll.

#include <string>

#include "link/device_controller.h"
#include "link/link_state.h"
#include "link/link_ui.h"
#include "link/transactions.h"

class AdapterAttach {
 public:
  AdapterAttach(LinkState& link, Transactions& io, DeviceController& jv1, LinkUi& ui);

  void jv1Arrival(const HidDeviceInfo& device);
  void jv1DeviceUnplug(const HidDeviceInfo& device);
  void AdapterAttached();
  void AdapterRemoved();
  bool CheckAdapter();
  // Gives up a held adapter without a word to it (the window is closing).
  void Release();

  // The memo line for an adapter that the system refuses to open.
  static constexpr const char* kPermissionDeniedLine =
      "Cannot open the adapter: permission denied (see the manual, Linux permissions)";
  // The memo line for an adapter that another program holds.
  static constexpr const char* kInUseLine = "The adapter is in use by another program.";
  // The memo line for an adapter that could not be opened; empty for one
  // that went (nothing is said of it).
  static std::string OpenFailureLine(OpenFailure failure, const std::string& reason);

 private:
  LinkState& link_;
  Transactions& io_;
  DeviceController& jv1_;
  LinkUi& ui_;
};
