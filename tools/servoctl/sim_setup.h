#pragma once

// servoctl --sim: the simulated adapter and servo a command runs against,
// so that anyone can try every command and tests can drive them.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "link/serialized_backend.h"
#include "params/parameter_block.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim_interventions.h"

struct SimSetup {
  int kind = 3;                          // 2, 3 or 4
  std::optional<ParameterBlock> block;   // the servo's block, else its factory block
  bool adapter = true;                   // false: no adapter plugged in
  bool servo = true;                     // false: no servo behind it
  bool refuseOpen = false;               // the system refuses to open the adapter
  std::string product = "USB Servo Programmer";
  // Faults, each "KIND" or "KIND:COMMAND" (command code in decimal):
  // silent, fail-write, fail-read, bad-status, stuck-byte:OFFSET; and
  // in-use (another program holds the adapter, so it may not be opened);
  // interrupt:COMMAND, terminate:COMMAND and replug:COMMAND (see
  // sim_interventions.h).
  std::vector<std::string> faults;
  bool resetOnUpdate = false;            // a firmware update leaves the factory block
  int kindAfterUpdate = 0;               // a firmware update makes it this kind (0: same)
  int servos = 1;                        // batch: servos that come down the line
  std::vector<int> failingServos;        // batch: which of them (from 1) fail
  // Many adapters (gang): each with a servo of its own and the faults above;
  // by adapter number (from 1), another kind and faults of its own.
  int adapters = 1;
  std::map<int, int> adapterKinds;
  std::map<int, std::vector<std::string>> adapterFaults;
  int paceMs = 0;                        // the time the adapter takes over each report
};

// Parses one --sim-fault value; false when it is not understood.
bool ValidSimFault(const std::string& fault);

// The simulated world of one run. In a batch it also plays the person at the
// line: it takes a finished servo out and puts the next one in (on the first
// adapter). Its backend may be used from several threads: the simulator
// takes one call at a time.
class SimRig {
 public:
  explicit SimRig(const SimSetup& setup);
  HidBackend& Backend() { return *outer_; }
  SimAdapter& Adapter() { return adapter_; }

  // Batch: called while servoctl waits for the servo to go or come.
  void TakeServoOut();
  // False when the line is empty.
  bool PutNextServoIn();

 private:
  // The faults of adapter number n (from 1): the common ones and its own.
  std::vector<std::string> FaultsOf(int n) const;
  void PlugServo(int number);
  void PlugServoOf(SimAdapter& adapter, int n, int number);
  void ArmFaults(SimAdapter& adapter, int n);

  SimSetup setup_;
  SimBus bus_;
  SimAdapter& adapter_;
  std::vector<SimAdapter*> adapters_;
  SimBackend backend_;
  std::unique_ptr<SerializedBackend> serialized_;
  std::unique_ptr<HidBackend> outer_;  // interventions and pace in front
  int servoNumber_ = 0;
};
