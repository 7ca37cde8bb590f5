/*
 * Plays the servo's boot loader as a small state machine. Answer dispatches on the command byte. A
 * guarded BootQuery sets serving_ and resets the mask and the record count, MaskExchange agrees a
 * mask, UpdateRecord needs both, and a guarded BootExit stops serving. Records are unscrambled
 * with the mask and then either erase pages of memory_ or AND data into it. Armed faults strike
 * once at a record index counted from the last BootQuery. The mask answers come from a seeded
 * generator, so runs repeat.
 */
#include "sim/sim_boot_loader.h"

#include <algorithm>

#include "build_settings.h"
#include "link/command_codes.h"
#include "sim/report_layout.h"

namespace {

using namespace sim_report;

constexpr std::size_t kPayload = 22;
constexpr std::uint8_t kQueryLength = 4;
constexpr std::uint8_t kEraseKind = 0x0A;
constexpr std::uint8_t kDataKind = 0x3A;
constexpr std::uint8_t kDone = 0x55;
constexpr std::uint8_t kFailed = 0x00;
// Count, address (2) and type precede the data: 17 data bytes fit.
constexpr std::size_t kMaxRecordData = kPayload - 5;

// The simulated boot loader expects the guards this build's host sends.
constexpr auto kQueryGuard = build_settings::kBootQueryGuard;
constexpr auto kExitGuard = build_settings::kBootExitGuard;

Report Refused() { return MakeAnswer(kStatusRefused, kErrorNone); }

Report Accepted(std::span<const std::uint8_t> data) {
  return MakeAnswer(kStatusOk, kErrorNone, data);
}

Report OneByte(std::uint8_t byte) {
  const std::uint8_t data[] = {byte};
  return Accepted(data);
}

std::array<std::uint8_t, kPayload> PayloadOf(const Report& command) {
  std::array<std::uint8_t, kPayload> payload;
  // Copies all 22 payload bytes from byte 3 whatever byte 2 says; callers check the length first.
  std::copy_n(command.begin() + kRawPayload, kPayload, payload.begin());
  return payload;
}

}  // namespace

SimBootLoader::SimBootLoader() : memory_(kMemorySize, 0x00) {}

Report SimBootLoader::Answer(const Report& command) {
  switch (command[kCommand]) {
    case command::BootQuery:
      return Query(command);
    case command::MaskExchange:
      return serving_ ? ExchangeMask(command) : Refused();
    case command::UpdateRecord:
      return serving_ && maskAgreed_ ? Record(command) : Refused();
    case command::BootExit:
      return serving_ ? Exit(command) : Refused();
    default:
      return Refused();
  }
}

Report SimBootLoader::Query(const Report& command) {
  if (command[kRawLength] != kQueryLength ||
      !std::equal(kQueryGuard.begin(), kQueryGuard.end(), command.begin() + kRawPayload)) {
    return Refused();
  }
  // A new query starts over, so a second update in a row must exchange a mask again.
  serving_ = true;
  maskAgreed_ = false;
  records_ = 0;
  const std::uint8_t answer[] = {'V',
                                 static_cast<std::uint8_t>(version_[0]),
                                 static_cast<std::uint8_t>(version_[1]),
                                 static_cast<std::uint8_t>(version_[2]),
                                 moduleCode_[0],
                                 moduleCode_[1]};
  return Accepted(answer);
}

Report SimBootLoader::ExchangeMask(const Report& command) {
  if (refuseMask_ || command[kRawLength] != kPayload) return Refused();
  const auto challenge = PayloadOf(command);
  std::array<std::uint8_t, kPayload> answer;
  for (std::size_t i = 0; i < kPayload; ++i) {
    answer[i] = NextRandom();
    mask_[i] = challenge[i] ^ answer[i];
  }
  maskAgreed_ = true;
  return Accepted(answer);
}

Report SimBootLoader::Record(const Report& command) {
  if (command[kRawLength] != kPayload) return Refused();
  // The index is taken and counted before the faults, so a faulted record still counts. If an
  // unplug and a wrong answer are armed for the same index, only the unplug strikes.
  const int index = records_++;
  if (unplugAt_ && *unplugAt_ == index) {
    unplugAt_.reset();
    if (unplug_) unplug_();
    // The power went with the adapter: nothing is written.
    return OneByte(kFailed);
  }
  if (wrongAnswer_ && wrongAnswer_->first == index) {
    const std::uint8_t answer = wrongAnswer_->second;
    wrongAnswer_.reset();
    return OneByte(answer);
  }

  auto plain = PayloadOf(command);
  for (std::size_t i = 0; i < kPayload; ++i) plain[i] ^= mask_[i];
  // Bytes 1 and 2 of the plain payload are the first and last page.
  if (plain[0] == kEraseKind) return OneByte(Erase(plain[1], plain[2]));
  if (plain[0] == kDataKind) return OneByte(Write(plain));
  return OneByte(kFailed);
}

Report SimBootLoader::Exit(const Report& command) {
  // Only the guard bytes are checked, not the payload length.
  if (!std::equal(kExitGuard.begin(), kExitGuard.end(), command.begin() + kRawPayload)) {
    return Refused();
  }
  serving_ = false;
  maskAgreed_ = false;
  ++exits_;
  return OneByte(kDone);
}

std::uint8_t SimBootLoader::Erase(std::uint8_t first, std::uint8_t last) {
  constexpr std::size_t kPages = kMemorySize / kPageSize;
  // Pages run from 0 to 63; erasing pages 2 to 3 fills bytes 2048 to 4095 with 0xFF.
  if (first > last || last >= kPages) return kFailed;
  std::fill(memory_.begin() + first * kPageSize, memory_.begin() + (last + 1) * kPageSize, 0xFF);
  erases_.emplace_back(first, last);
  return kDone;
}

std::uint8_t SimBootLoader::Write(const std::array<std::uint8_t, 22>& plain) {
  // Only what arrived counts: a longer record was cut off by the payload.
  const std::size_t count = std::min<std::size_t>(plain[1], kMaxRecordData);
  // The address is big-endian from bytes 2 and 3; data running past 65535 wraps to the start of
  // memory.
  const std::size_t address = (std::size_t{plain[2]} << 8) | plain[3];
  unsigned sum = 0;
  // The sum covers count, address, type and data. Count 2 at 0x0100, type 0 and data 1 and 2 sum
  // to 6, which answers 0xFA; a sum of 0 mod 256 answers 0.
  for (std::size_t i = 1; i < 5 + count; ++i) sum += plain[i];
  for (std::size_t i = 0; i < count; ++i) {
    // Flash programming clears bits and never sets them.
    memory_[(address + i) % kMemorySize] &= plain[5 + i];
  }
  return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

// xorshift32: the same answers for the same seed, run after run.
std::uint8_t SimBootLoader::NextRandom() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<std::uint8_t>(seed_ >> 24);
}

void SimBootLoader::AnswerWrongAt(int record, std::uint8_t answer) {
  wrongAnswer_ = std::make_pair(record, answer);
}

void SimBootLoader::UnplugAt(int record, std::function<void()> unplug) {
  unplugAt_ = record;
  unplug_ = std::move(unplug);
}

void SimBootLoader::ClearFaults() {
  wrongAnswer_.reset();
  unplugAt_.reset();
  unplug_ = nullptr;
  refuseMask_ = false;
}
