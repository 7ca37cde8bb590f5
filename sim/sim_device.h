#pragma once

// The host's handle on a simulated adapter, through the same interface as a
// real one. Writes go to the adapter, reads take its queued answers.

#include <cstdint>
#include <memory>
#include <string>

#include "link/hid_device.h"

class SimAdapter;

struct SimDeviceOptions {
  // False (tests): a read that finds no answer returns TimedOut at once, so
  // no test ever waits. True (the demo): it first sleeps the whole wait, as
  // a real silent adapter would hold the caller. Answers cannot appear during
  // the sleep: the simulator runs on the caller's thread.
  bool realTimeWaits = false;
};

class SimDevice : public HidDevice {
 public:
  SimDevice(std::shared_ptr<SimAdapter> adapter, SimDeviceOptions options = {});

  // Fail (false, Failed, empty string) once closed, or once the adapter has
  // been unplugged since the device was opened.
  bool WriteReport(const Report& report) override;
  ReadResult ReadReport(Report& report, int waitMs) override;
  std::string ProductString() override;
  void Close() override { closed_ = true; }
  // The adapter was unplugged since this device was opened (it may be back).
  bool Lost() const override;

 private:
  bool Usable() const;

  std::shared_ptr<SimAdapter> adapter_;
  SimDeviceOptions options_;
  std::uint64_t plugCount_;
  bool closed_ = false;
};
