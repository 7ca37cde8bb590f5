#include "session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "link/command_codes.h"
#include "link/hidapi_backend.h"
#include "link/locking_backend.h"

namespace {
constexpr int kTickMs = 300;
}

Session::Session(const SessionOptions& options) : options_(options) {
  if (options_.sim) {
    simRig = std::make_unique<SimRig>(*options_.sim);
    rig = simRig.get();
    Link(rig->Backend());
  } else {
    // The window and other servoctls keep off an adapter we hold, and we off theirs.
    backend_ = std::make_unique<LockingBackend>(std::make_unique<HidapiBackend>());
    Link(*backend_);
  }
}

Session::Session(const SessionOptions& options, HidBackend& shared, SimRig* simulator)
    : rig(simulator), options_(options) {
  Link(shared);
}

void Session::Link(HidBackend& backend) {
  chosen_ = std::make_unique<ChosenAdapterBackend>(backend);
  // No notifications: servoctl looks for adapters when it needs one.
  servo = std::make_unique<ServoLink>(link, *chosen_,
                                      std::vector<std::unique_ptr<DeviceChangeSource>>{}, ui,
                                      BlockImage, PauseFunction());
  if (options_.verbose)
    ui.echo = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
}

// The link gives its adapter up before the backend it came from goes.
Session::~Session() { servo.reset(); }

Transactions::PauseFn Session::PauseFunction() const {
  // The simulator answers at once; only the real adapter needs the pauses.
  if (options_.sim) return [](int) {};
  return Transactions::SleepPause;
}

void Session::Sleep(int ms) {
  if (options_.sim) return;  // simulated time: the simulator never keeps us waiting
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string Session::AttachAdapter() {
  if (!options_.adapter.empty()) {
    std::string error;
    const std::optional<std::string> path =
        ResolveAdapter(NamedAdapters(chosen_->Inner()), options_.adapter, error);
    if (!path) return error;
    chosen_->Choose(*path);
  }
  servo->jv1.Start();
  if (link.AdapterReady) return {};
  if (servo->jv1.Present().empty()) return "no adapter found (USB 0471:13aa)";
  if (std::string line = AdapterAttach::OpenFailureLine(link.AdapterOpenFailure, link.AdapterOpenReason);
      !line.empty())
    return line;
  if (!link.AdapterDevice) return "the adapter could not be opened";
  return "the adapter did not pass its check (no answer, or not in mode 1)";
}

std::string Session::WaitForServo(bool* noServo) {
  if (noServo) *noServo = false;
  const int ticks = std::max(1, options_.waitSeconds * 1000 / kTickMs);
  // The adapter we wait on; one pulled and put back (to power-cycle the
  // servo) keeps its path while it comes back.
  std::string path = link.AdapterPath;
  const auto listed = [this, &path] {
    const auto& present = servo->jv1.Present();
    return std::any_of(present.begin(), present.end(),
                       [&path](const HidDeviceInfo& d) { return d.path == path; });
  };
  for (int tick = 0; tick < ticks; ++tick) {
    if (tick > 0) Sleep(kTickMs);
    if (!link.AdapterReady) {
      // Its path is tried again at each look until it opens and passes its
      // check, or goes.
      servo->jv1.Rescan();
      if (!link.AdapterReady) {
        if (!listed()) return "the adapter is gone";
        continue;
      }
    }
    if (!link.AdapterPath.empty()) path = link.AdapterPath;
    ui.lines.clear();
    const ProcedureOutcome read = servo->commands.imgReadClick();
    if (read.Succeeded()) return {};
    // Identified, but its block could not be read: waiting will not help.
    if (read.step == Step::ReadParameters) return ui.LastLine();
    // An adapter that failed as gone is removed by the next look.
    servo->jv1.Rescan();
    if (!link.AdapterReady && !listed()) return "the adapter is gone";
  }
  if (noServo) *noServo = true;
  return "no servo found within " + std::to_string(options_.waitSeconds) + " s";
}

bool Session::WaitForRemoval(const std::function<bool()>& interrupted) {
  if (rig) rig->TakeServoOut();
  while (!interrupted()) {
    // An adapter pulled out takes its servo with it.
    servo->jv1.Rescan();
    if (!link.AdapterReady) return true;
    ui.lines.clear();
    servo->commands.imgReadClick();
    if (link.ServoKind == LinkState::Kind::None) return true;
    Sleep(kTickMs);
  }
  return false;
}

bool Session::WaitForNextServo(const std::function<bool()>& interrupted, bool first) {
  if (rig && !first && !rig->PutNextServoIn()) return false;  // the line is empty
  int simulatedTicks = 0;
  while (!interrupted()) {
    // There are no device notifications here: look each time, so an adapter
    // pulled and plugged in again is found and attached anew.
    servo->jv1.Rescan();
    if (link.AdapterReady) {
      ui.lines.clear();
      servo->commands.imgReadClick();
      if (link.ServoKind != LinkState::Kind::None) return true;
    }
    // Simulated time runs only as far as the wait asked for; nobody will put
    // a servo in by hand.
    if (rig && ++simulatedTicks > std::max(1, options_.waitSeconds * 1000 / kTickMs))
      return false;
    Sleep(kTickMs);
  }
  return false;
}

std::optional<ParameterBlock> Session::ReadServoBlock() {
  ParameterBlock block{};
  if (!servo->io.ReadBlock(command::ReadParameters, 0, block.data(), kParameterBlockSize))
    return std::nullopt;
  return block;
}
