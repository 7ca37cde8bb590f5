/*
 * Builds the simulated bus, adapters and servos for --sim from a SimSetup, and keeps a batch line
 * going. The SimRig constructor adds setup_.adapters adapters and applies open refusals and chaos
 * seeds to each. It turns interrupt, terminate and replug faults into interventions, plugs a servo
 * in or only arms faults, and then stacks a SerializedBackend and the interventions backend over
 * the SimBackend. ParseFault is the single parser of fault text, used both by ValidSimFault to
 * check options and by the rig to act on them. TakeServoOut, PutNextServoIn and the replug
 * callback hold the serialized backend's turn, so they change the simulator only between other
 * threads' calls.
 */
#include "sim_setup.h"

#include <algorithm>

#include "link/locking_backend.h"
#include "link/serialized_backend.h"
#include "sim/sim_adapter.h"

namespace {

// `kind` is the text before the colon. `value` is the decimal after it, read as a command code, a
// byte offset or a report count depending on the kind.
struct Fault {
  std::string kind;
  std::optional<int> value;
};

// chaos:SEED, a seed of 0 to 4294967295.
std::optional<std::uint32_t> ParseChaosSeed(const std::string& text) {
  const std::string prefix = "chaos:";
  if (text.rfind(prefix, 0) != 0) return std::nullopt;
  const std::string number = text.substr(prefix.size());
  // At most ten digits, as in 4294967295, so stoull cannot overflow. "chaos:4294967296" passes
  // this test and is refused by the range check below.
  if (number.empty() || number.size() > 10 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const unsigned long long seed = std::stoull(number);
  if (seed > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(seed);
}

std::optional<Fault> ParseFault(const std::string& text) {
  // A chaos seed yields a valueless Fault, so ArmFaults and the intervention loop both pass over
  // it; the constructor starts it instead. Text such as "chaos:x" fails here, and then fails below
  // because "chaos" is not among the kinds.
  if (ParseChaosSeed(text)) return Fault{"chaos", std::nullopt};
  Fault fault;
  const auto colon = text.find(':');
  fault.kind = text.substr(0, colon);
  if (colon != std::string::npos) {
    const std::string number = text.substr(colon + 1);
    // Three digits keep stoi in range, and anything above 255 is refused because the value becomes
    // an 8-bit command code.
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
  // These three need a command, because they act at the first report of that command.
  if ((fault.kind == "interrupt" || fault.kind == "terminate" || fault.kind == "replug") &&
      !fault.value)
    return std::nullopt;
  if (fault.kind == "in-use" && fault.value) return std::nullopt;
  // "stuck-byte" needs an offset inside the block, and "stuck-byte:" with nothing after the colon
  // was already refused above.
  if (fault.kind == "stuck-byte" &&
      (!fault.value || *fault.value >= static_cast<int>(kParameterBlockSize)))
    return std::nullopt;
  return fault;
}

}  // namespace

bool ValidSimFault(const std::string& fault) { return ParseFault(fault).has_value(); }

SimRig::SimRig(const SimSetup& setup)
    : setup_(setup), adapter_(bus_.AddAdapter(setup.product)), backend_(bus_) {
  // The first adapter is kept in `adapter_` for batch work, and `adapters_` holds every adapter in
  // number order so that index n-1 is adapter n.
  adapters_.push_back(&adapter_);
  for (int n = 2; n <= setup_.adapters; ++n) adapters_.push_back(&bus_.AddAdapter(setup.product));
  std::vector<SimIntervention> interventions;
  for (int n = 1; n <= setup_.adapters; ++n) {
    SimAdapter& adapter = *adapters_[n - 1];
    if (setup_.refuseOpen) adapter.RefuseOpen();
    for (const std::string& text : FaultsOf(n)) {
      // As the lock in front of the real adapters refuses it.
      if (text == "in-use") adapter.RefuseOpen(OpenFailure::InUse, LockingBackend::kInUseReason);
      // Open refusals and chaos are set up here, once per adapter, and not in ArmFaults, which
      // runs again for each new servo.
      if (const auto seed = ParseChaosSeed(text)) adapter.Chaos().Start(*seed);
    }
    // A common intervention happens once, on whichever adapter gets there
    // first; an adapter's own, on that adapter.
    const auto own = setup_.adapterFaults.find(n);
    const std::vector<std::string> none;
    // Common faults are turned into interventions only once, at adapter 1, with an empty path
    // meaning any adapter. FaultsOf would repeat them for every adapter. An adapter's own faults
    // carry its path.
    for (const auto& [texts, path] :
         {std::pair(n == 1 ? setup_.faults : none, std::string()),
          std::pair(own != setup_.adapterFaults.end() ? own->second : none, adapter.Path())}) {
      for (const std::string& text : texts) {
        const std::optional<Fault> fault = ParseFault(text);
        // Only interrupt, terminate and replug add interventions, and they always have a value.
        // Other valued faults are armed on the adapter in ArmFaults.
        if (!fault || !fault->value) continue;
        const auto command = static_cast<std::uint8_t>(*fault->value);
        if (fault->kind == "interrupt")
          interventions.push_back({SimIntervention::Kind::Interrupt, command, path});
        if (fault->kind == "terminate")
          interventions.push_back({SimIntervention::Kind::Terminate, command, path});
        if (fault->kind == "replug")
          interventions.push_back({SimIntervention::Kind::Replug, command, path});
      }
    }
    // Only adapter 1 goes through PlugServo, which records servo number 1 for the batch. The other
    // adapters get servo 1 untracked, and with no servo the faults are still armed.
    if (n == 1 && setup_.servo)
      PlugServo(1);
    else if (setup_.servo)
      PlugServoOf(adapter, n, 1);
    else
      ArmFaults(adapter, n);
    if (setup_.adapter) bus_.Plug(adapter);
  }
  serialized_ = std::make_unique<SerializedBackend>(backend_, SerializedBackend::Devices::Too);
  outer_ = WithInterventions(*serialized_, std::move(interventions), SimPace{setup_.paceMs},
                             [this](const std::string& path) {
                               const std::lock_guard lock(serialized_->Turn());
                               if (const auto adapter = bus_.Find(path))
                                 bus_.ReplugQuietly(*adapter);
                             });
}

std::vector<std::string> SimRig::FaultsOf(int n) const {
  std::vector<std::string> faults = setup_.faults;
  if (const auto own = setup_.adapterFaults.find(n); own != setup_.adapterFaults.end())
    faults.insert(faults.end(), own->second.begin(), own->second.end());
  return faults;
}

void SimRig::PlugServo(int number) {
  servoNumber_ = number;
  PlugServoOf(adapter_, 1, number);
}

void SimRig::PlugServoOf(SimAdapter& adapter, int n, int number) {
  const auto kind = setup_.adapterKinds.find(n);
  SimServo servo(kind != setup_.adapterKinds.end() ? kind->second : setup_.kind);
  if (setup_.block) servo.SetBlock(*setup_.block);
  servo.SetResetOnUpdate(setup_.resetOnUpdate);
  servo.SetKindAfterUpdate(setup_.kindAfterUpdate);
  adapter.PlugServo(servo);
  // Faults are cleared and armed again from the setup, so nothing left from the previous servo,
  // such as a failing servo's refusal, carries over to this one.
  adapter.Faults().Clear();
  ArmFaults(adapter, n);
  // A failing servo refuses every parameter write.
  const auto& failing = setup_.failingServos;
  // Failing servos apply only on adapter 1, where the batch line runs.
  if (n == 1 && std::find(failing.begin(), failing.end(), number) != failing.end())
    adapter.Faults().AnswerStatus(0, 0, SimFaults::kAlways, std::uint8_t{203});
}

void SimRig::ArmFaults(SimAdapter& adapter, int n) {
  for (const std::string& text : FaultsOf(n)) {
    const std::optional<Fault> fault = ParseFault(text);
    if (!fault) continue;
    SimFaults::CommandFilter command;
    // The value is a command filter for every valued kind except stuck-byte, where it is an
    // offset, and pull, where it is a report count. Without a value the filter keeps its default.
    if (fault->value && fault->kind != "stuck-byte" && fault->kind != "pull")
      command = static_cast<std::uint8_t>(*fault->value);
    SimFaults& f = adapter.Faults();
    if (fault->kind == "silent") f.Silence(SimFaults::kAlways, command);
    if (fault->kind == "fail-write") f.FailWrite(1, command);
    if (fault->kind == "fail-read") f.FailRead(1, command);
    // pull:N pulls the adapter out at the Nth report from now.
    if (fault->kind == "pull") f.PullAt(fault->value ? *fault->value : 1);
    if (fault->kind == "bad-status") f.AnswerStatus(0, 0, SimFaults::kAlways, command);
    if (fault->kind == "stuck-byte")
      adapter.Servo().SetStuckByte(static_cast<std::size_t>(*fault->value));
  }
}

void SimRig::TakeServoOut() {
  // Holding the turn makes the servo disappear between two calls of other threads, never during
  // one.
  const std::lock_guard lock(serialized_->Turn());
  adapter_.UnplugServo();
}

bool SimRig::PutNextServoIn() {
  const std::lock_guard lock(serialized_->Turn());
  // With servos = 3, after servo 3 the line is empty and this returns false. If no servo was
  // plugged at start, the number is 0 and servo 1 goes in next.
  if (servoNumber_ >= setup_.servos) return false;
  PlugServo(servoNumber_ + 1);
  return true;
}
