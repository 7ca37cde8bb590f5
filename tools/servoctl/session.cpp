#include "session.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "link/command_codes.h"
#include "link/hidapi_backend.h"

namespace {
constexpr int kTickMs = 300;
}

Session::Session(const SessionOptions& options) : options_(options) {
  HidBackend* backend = nullptr;
  if (options_.sim) {
    simRig = std::make_unique<SimRig>(*options_.sim);
    backend = &simRig->Backend();
  } else {
    backend_ = std::make_unique<HidapiBackend>();
    backend = backend_.get();
  }
  backendInUse_ = backend;
  io = std::make_unique<Transactions>(link, PauseFunction());
  // No notifications: servoctl looks for adapters when it needs one.
  jv1 = std::make_unique<DeviceController>(*backend,
                                           std::vector<std::unique_ptr<DeviceChangeSource>>{});
  attach = std::make_unique<AdapterAttach>(link, *io, *jv1, ui);
  poll = std::make_unique<ServoPoll>(link, *io, ui);
  commands = std::make_unique<ServoCommands>(link, *io, ui, BlockImage);
  if (options_.verbose)
    ui.echo = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  jv1->OnArrival = [this](const HidDeviceInfo& device) { attach->jv1Arrival(device); };
  jv1->OnDeviceUnplug = [this](const HidDeviceInfo& device) { attach->jv1DeviceUnplug(device); };
}

Session::~Session() {
  if (attach) attach->Release();
}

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
  jv1->Start();
  if (link.AdapterReady) return {};
  if (jv1->Present().empty()) return "no adapter found (USB 0471:13aa)";
  for (const std::string& line : ui.lines)
    if (line.rfind("Cannot open the adapter", 0) == 0) return line;
  if (!link.AdapterDevice) return "the adapter could not be opened";
  return "the adapter did not pass its check (no answer, or not in mode 1)";
}

std::string Session::WaitForServo() {
  const int ticks = std::max(1, options_.waitSeconds * 1000 / kTickMs);
  for (int tick = 0; tick < ticks; ++tick) {
    if (tick > 0) Sleep(kTickMs);
    ui.lines.clear();
    commands->imgReadClick();
    if (link.ServoKind != LinkState::Kind::None) {
      if (ui.LastLine().rfind("Error", 0) == 0) return ui.LastLine();
      return {};
    }
    if (!link.AdapterReady) return "the adapter is gone";
  }
  return "no servo found within " + std::to_string(options_.waitSeconds) + " s";
}

bool Session::WaitForRemoval(const std::function<bool()>& interrupted) {
  if (simRig) simRig->TakeServoOut();
  while (!interrupted()) {
    // An adapter pulled out takes its servo with it.
    jv1->Rescan();
    if (!link.AdapterReady) return true;
    ui.lines.clear();
    commands->imgReadClick();
    if (link.ServoKind == LinkState::Kind::None) return true;
    Sleep(kTickMs);
  }
  return false;
}

bool Session::WaitForNextServo(const std::function<bool()>& interrupted, bool first) {
  if (simRig && !first && !simRig->PutNextServoIn()) return false;  // the line is empty
  int simulatedTicks = 0;
  while (!interrupted()) {
    // There are no device notifications here: look each time, so an adapter
    // pulled and plugged in again is found and attached anew.
    jv1->Rescan();
    if (link.AdapterReady) {
      ui.lines.clear();
      commands->imgReadClick();
      if (link.ServoKind != LinkState::Kind::None) return true;
    }
    // Simulated time runs only as far as the wait asked for; nobody will put
    // a servo in by hand.
    if (simRig && ++simulatedTicks > std::max(1, options_.waitSeconds * 1000 / kTickMs))
      return false;
    Sleep(kTickMs);
  }
  return false;
}

std::optional<ParameterBlock> Session::ReadServoBlock() {
  ParameterBlock block{};
  if (!io->ReadBlock(command::ReadParameters, 0, block.data(), kParameterBlockSize))
    return std::nullopt;
  return block;
}
