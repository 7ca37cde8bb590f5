// The adapter's side of the protocol: what it does with each command report
// and what it answers. The layouts are those the host's transaction layer
// writes; see sim_adapter.h for how each command is read.
#include <span>

#include "link/command_codes.h"
#include "sim/report_layout.h"
#include "sim/sim_adapter.h"

namespace {

using namespace sim_report;

Report Refused() { return MakeAnswer(kStatusRefused, kErrorNone); }

Report Accepted(std::span<const std::uint8_t> data = {}) {
  return MakeAnswer(kStatusOk, kErrorNone, data);
}

// Chunk lengths run from 1 to 59, which is what fits from byte 5 of a report.
bool ValidChunk(std::uint8_t length) { return length >= 1 && length <= kMaxData; }

std::span<const std::uint8_t> ChunkData(const Report& command) {
  // Callers check ValidChunk first, so the span ends inside the report.
  return std::span<const std::uint8_t>(command).subspan(kData, BlockLength(command));
}

Report ModeRead(const SimAdapter& adapter, const Report& command) {
  const std::uint16_t address = BlockAddress(command);
  const std::uint8_t length = BlockLength(command);
  const SimAdapter::ModeBlock& block = adapter.ModeBlockBytes();
  // The length test comes before block.size() - length, so the subtraction cannot wrap. With the
  // 32-byte block, address 28 and length 4 reads bytes 28 to 31, while address 30 and length 4 is
  // refused.
  if (!ValidChunk(length) || length > block.size() || address > block.size() - length) {
    return Refused();
  }
  return Accepted(std::span<const std::uint8_t>(block).subspan(address, length));
}

Report ModeWrite(SimAdapter& adapter, const Report& command) {
  // The wanted mode sits in byte 2, the address-high byte of the block form. Only 0 and 1 pass, so
  // mode 2 can be read but never written. When the switch does not take, the write is still
  // accepted.
  const std::uint8_t wanted = command[kAddressHigh];
  if (wanted > 1) return Refused();
  if (adapter.ModeSwitchTakes()) adapter.SetMode(wanted);
  return Accepted();
}

Report ParameterRead(const SimServo& servo, const Report& command) {
  const std::uint8_t length = BlockLength(command);
  if (!ValidChunk(length)) return Refused();
  std::array<std::uint8_t, kMaxData> data{};
  const std::span<std::uint8_t> chunk(data.data(), length);
  // The servo decides whether the range fits its block; a false return refuses the whole chunk.
  if (!servo.Read(BlockAddress(command), chunk)) return Refused();
  return Accepted(chunk);
}

Report ParameterWrite(SimServo& servo, const Report& command) {
  if (!ValidChunk(BlockLength(command))) return Refused();
  if (!servo.Write(BlockAddress(command), ChunkData(command))) return Refused();
  return Accepted();
}

bool IsBootCommand(std::uint8_t code) {
  return code >= command::BootQuery && code <= command::BootExit;
}

bool IsServoCommand(std::uint8_t code) {
  return code == command::Identify || code == command::ReadParameters ||
         code == command::WriteParameters || code == command::RestoreDefaults ||
         IsBootCommand(code);
}

}  // namespace

Report SimAdapter::Answer(const Report& report) {
  const std::uint8_t code = report[kCommand];
  if (code == command::AdapterModeRead) return ModeRead(*this, report);
  if (code == command::AdapterModeWrite) return ModeWrite(*this, report);
  // Unknown commands are refused before the servo check, so they get status 0 with or without a
  // servo.
  if (!IsServoCommand(code)) return Refused();

  if (!servoPlugged_) return MakeAnswer(noServoStatus_, noServoError_);
  switch (code) {
    case command::Identify:
      return Accepted(servo_.IdentifyData());
    case command::ReadParameters:
      return ParameterRead(servo_, report);
    case command::WriteParameters:
      return ParameterWrite(servo_, report);
    case command::RestoreDefaults: {
      const std::uint8_t answer[] = {servo_.RestoreDefaults()};
      return Accepted(answer);
    }
    default:
      // The firmware update's commands belong to the servo's boot loader.
      return servo_.AnswerBoot(report);
  }
}
