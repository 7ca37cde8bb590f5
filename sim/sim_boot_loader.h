#pragma once

// The servo's boot loader: the device side of the firmware update's commands
// (BootQuery, MaskExchange, UpdateRecord, BootExit), which arrive in the raw
// report form and are handed here by the adapter while a servo is plugged.
//
// Not simulated yet. Until it is, every command is refused with status 0, so
// that no update can pass against the simulator by accident.

#include "link/hid_device.h"

class SimBootLoader {
 public:
  // Answers one command report of the update protocol.
  Report Answer(const Report& command);
};
