#pragma once

#include <string>

// The handful of flags and values through which the adapter link, the poll,
// the parameter commands and the firmware update coordinate. One instance
// lives in the main window; every handler runs on the UI thread, so the flags
// need no locking.
struct LinkState {
  enum class Kind { None, Kind2, Kind3, Kind4 };

  bool AdapterReady = false;
  bool AdapterAnnounced = false;
  bool PollBusy = false;
  bool ServoPresent = false;
  bool ServoWasPresent = false;
  Kind ServoKind = Kind::None;
  std::string ServoName;  // at most 8 characters
};
