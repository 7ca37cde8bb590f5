#pragma once

// What crossed between host and simulated adapter, in order, for tests to
// assert on bytes.

#include "link/hid_device.h"

struct RecordedReport {
  enum class Direction {
    ToDevice,  // a command report the adapter received
    ToHost,    // an answer the host read
  };
  Direction direction;
  Report bytes;
  // ToHost: the wait the host asked for on the read that took it.
  int waitMs = 0;
};

// One read by the host, whether or not it found an answer.
struct RecordedRead {
  int waitMs = 0;
  HidDevice::ReadResult result = HidDevice::ReadResult::TimedOut;
};
