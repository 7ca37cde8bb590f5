#pragma once

// One run of servoctl on the adapter link: the real adapters through hidapi,
// or with --sim the simulator. It attaches the adapter, waits for a servo
// and runs the window's own procedures on it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "adapter_names.h"
#include "params/servo_link.h"
#include "sim_setup.h"
#include "terminal_ui.h"

struct SessionOptions {
  std::optional<SimSetup> sim;  // set: run against the simulator
  int waitSeconds = 5;
  bool verbose = false;
  std::string adapter;  // --adapter: a path or a list number; empty: the first that opens
};

class Session {
 public:
  explicit Session(const SessionOptions& options);
  // On a backend shared with other sessions (gang, one thread each), which
  // must outlive it; rig is the simulator behind it, if it is one.
  Session(const SessionOptions& options, HidBackend& shared, SimRig* rig);
  ~Session();

  // Finds and attaches an adapter. Empty on success, else why not.
  std::string AttachAdapter();
  // Waits until the Read command identifies a servo, at most the wait given.
  // Empty on success, else why not; noServo (if given) tells whether the
  // time simply ran out with no servo found.
  std::string WaitForServo(bool* noServo = nullptr);
  // Waits until no servo answers (batch: the servo has been taken out, or
  // the adapter pulled); false when interrupted first.
  bool WaitForRemoval(const std::function<bool()>& interrupted);
  // Waits for a servo, without a time limit, until interrupted. In a
  // simulated batch the next servo of the line is put in first (not for the
  // first, which is in already); false when the line is empty.
  bool WaitForNextServo(const std::function<bool()>& interrupted, bool first);

  // Every adapter, whatever --adapter chose.
  HidBackend& Backend() { return chosen_->Inner(); }
  // The pause before each block chunk: real, or none on the simulator.
  Transactions::PauseFn PauseFunction() const;

  // The servo's block as it is now, read fresh; empty when the read fails.
  std::optional<ParameterBlock> ReadServoBlock();

  LinkState link;
  TerminalUi ui;
  ParameterBlock BlockImage{};
  std::unique_ptr<ServoLink> servo;  // io, jv1, attach, poll, commands
  std::unique_ptr<SimRig> simRig;  // with --sim, our own
  SimRig* rig = nullptr;           // with --sim, ours or a shared one

 private:
  void Sleep(int ms);
  void Link(HidBackend& backend);

  SessionOptions options_;
  std::unique_ptr<HidBackend> backend_;
  std::unique_ptr<ChosenAdapterBackend> chosen_;
};
