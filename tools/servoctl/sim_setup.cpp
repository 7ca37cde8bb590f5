#include "sim_setup.h"

#include <algorithm>

#include "link/locking_backend.h"
#include "sim/sim_adapter.h"

namespace {

struct Fault {
  std::string kind;
  std::optional<int> value;
};

// chaos:SEED, a seed of 0 to 4294967295.
std::optional<std::uint32_t> ParseChaosSeed(const std::string& text) {
  const std::string prefix = "chaos:";
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string number = text.substr(prefix.size());
  if (number.empty() || number.size() > 10 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const unsigned long long seed = std::stoull(number);
  if (seed > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(seed);
}

std::optional<Fault> ParseFault(const std::string& text) {
  if (ParseChaosSeed(text)) return Fault{"chaos", std::nullopt};
  Fault fault;
  const auto colon = text.find(':');
  fault.kind = text.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string number = text.substr(colon + 1);
    if (number.empty() || number.size() > 3 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    fault.value = std::stoi(number);
    if (*fault.value > 255) return std::nullopt;
  }
  static const char* const kinds[] = {"silent",     "fail-write", "fail-read", "bad-status",
                                      "stuck-byte", "in-use",     "pull",      "interrupt",
                                      "terminate",  "replug"};
  if (std::find(std::begin(kinds), std::end(kinds), fault.kind) == std::end(kinds))
    return std::nullopt;
  if ((fault.kind == "interrupt" || fault.kind == "terminate" || fault.kind == "replug") &&
      !fault.value)
    return std::nullopt;
  if (fault.kind == "in-use" && fault.value) return std::nullopt;
  if (fault.kind == "stuck-byte" &&
      (!fault.value || *fault.value >= static_cast<int>(kParameterBlockSize)))
    return std::nullopt;
  return fault;
}

}  // namespace

bool ValidSimFault(const std::string& fault) { return ParseFault(fault).has_value(); }

SimRig::SimRig(const SimSetup& setup)
    : setup_(setup), adapter_(bus_.AddAdapter(setup.product)), backend_(bus_) {
  if (setup_.refuseOpen) adapter_.RefuseOpen();
  // As the lock in front of the real adapters refuses it.
  for (const std::string& fault : setup_.faults)
    if (fault == "in-use") adapter_.RefuseOpen(OpenFailure::InUse, LockingBackend::kInUseReason);
  for (const std::string& fault : setup_.faults)
    if (const auto seed = ParseChaosSeed(fault)) adapter_.Chaos().Start(*seed);
  if (setup_.servo)
    PlugServo(1);
  else
    ArmFaults();
  if (setup_.adapter) bus_.Plug(adapter_);
  SimInterventions interventions;
  for (const std::string& text : setup_.faults) {
    const std::optional<Fault> fault = ParseFault(text);
    if (!fault || !fault->value) continue;
    const auto command = static_cast<std::uint8_t>(*fault->value);
    if (fault->kind == "interrupt") interventions.interruptAt = command;
    if (fault->kind == "terminate") interventions.terminateAt = command;
    if (fault->kind == "replug") interventions.replugAfter = command;
  }
  if (interventions.Any())
    intervening_ = WithInterventions(backend_, interventions,
                                     [this] { bus_.ReplugQuietly(adapter_); });
}

void SimRig::PlugServo(int number) {
  servoNumber_ = number;
  SimServo servo(setup_.kind);
  if (setup_.block) servo.SetBlock(*setup_.block);
  servo.SetResetOnUpdate(setup_.resetOnUpdate);
  servo.SetKindAfterUpdate(setup_.kindAfterUpdate);
  adapter_.PlugServo(servo);
  adapter_.Faults().Clear();
  ArmFaults();
  // A failing servo refuses every parameter write.
  const auto& failing = setup_.failingServos;
  if (std::find(failing.begin(), failing.end(), number) != failing.end())
    adapter_.Faults().AnswerStatus(0, 0, SimFaults::kAlways, std::uint8_t{203});
}

void SimRig::ArmFaults() {
  for (const std::string& text : setup_.faults) {
    const std::optional<Fault> fault = ParseFault(text);
    if (!fault) continue;
    SimFaults::CommandFilter command;
    if (fault->value && fault->kind != "stuck-byte" && fault->kind != "pull")
      command = static_cast<std::uint8_t>(*fault->value);
    SimFaults& f = adapter_.Faults();
    if (fault->kind == "silent") f.Silence(SimFaults::kAlways, command);
    if (fault->kind == "fail-write") f.FailWrite(1, command);
    if (fault->kind == "fail-read") f.FailRead(1, command);
    // pull:N pulls the adapter out at the Nth report from now.
    if (fault->kind == "pull") f.PullAt(fault->value ? *fault->value : 1);
    if (fault->kind == "bad-status") f.AnswerStatus(0, 0, SimFaults::kAlways, command);
    if (fault->kind == "stuck-byte")
      adapter_.Servo().SetStuckByte(static_cast<std::size_t>(*fault->value));
  }
}

void SimRig::TakeServoOut() { adapter_.UnplugServo(); }

bool SimRig::PutNextServoIn() {
  if (servoNumber_ >= setup_.servos) return false;
  PlugServo(servoNumber_ + 1);
  return true;
}
