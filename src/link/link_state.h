#pragma once

#include <memory>
#include <string>

#include "link/hid_device.h"

// The handful of flags and values through which the adapter link, the poll,
// the parameter commands and the firmware update coordinate. One instance
// lives with the front end; every handler runs on the UI thread, so the flags
// need no locking.
struct LinkState {
  enum class Kind { None, Kind2, Kind3, Kind4 };

  // The checked-out adapter, or null. AdapterPath names it for the device
  // controller, which finds a removed device by its path.
  std::unique_ptr<HidDevice> AdapterDevice;
  std::string AdapterPath;

  // Why the last adapter that arrived could not be opened, in the system's
  // words (None once one opens): a program without a log asks here.
  OpenFailure AdapterOpenFailure = OpenFailure::None;
  std::string AdapterOpenReason;

  bool AdapterReady = false;
  bool AdapterAnnounced = false;
  bool PollBusy = false;
  bool ServoPresent = false;
  bool ServoWasPresent = false;
  Kind ServoKind = Kind::None;
  std::string ServoName;  // at most 8 characters
};

// The kind as the servo's type byte says it: 2, 3 or 4, or 0 for none.
inline int KindNumber(LinkState::Kind kind) {
  switch (kind) {
    case LinkState::Kind::Kind2: return 2;
    case LinkState::Kind::Kind3: return 3;
    case LinkState::Kind::Kind4: return 4;
    default: return 0;
  }
}
