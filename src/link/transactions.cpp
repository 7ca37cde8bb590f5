/*
 * Carries every exchange with the adapter held in LinkState. WriteFile drops late answers before
 * it sends, ReadFile waits up to a given time, and a failure on a lost device calls OnDeviceLost.
 * Block transfers split a range into chunks through the shared CommandReport and ReplyReport.
 * SendCommand and ReceiveReply use the same two buffers and are gated on AdapterReady.
 */
#include "link/transactions.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "link/command_codes.h"
#include "link/reply_wait.h"

namespace {
constexpr int kHeaderSize = 5;
constexpr int kRawPayloadMax = 61;
// A device that keeps streaming reports must not hold the drain for ever.
constexpr int kDrainLimit = 64;

// Restoring defaults gets the slow wait; every other block command gets the one-second wait.
int BlockWaitFor(std::uint8_t command) {
  return command == command::RestoreDefaults ? reply_wait::kSlowMs : reply_wait::kBlockMs;
}
}  // namespace

void Transactions::SleepPause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Transactions::Transactions(LinkState& link, PauseFn pause)
    : link_(link), pause_(std::move(pause)), receiveWaitMs_(reply_wait::kBlockMs) {}

void Transactions::DrainLateAnswers() {
  Report stale;
  // A zero wait takes only reports already queued. The first read that is not Ok, whether a
  // timeout or a failure, ends the drain.
  for (int i = 0; i < kDrainLimit; ++i) {
    if (link_.AdapterDevice->ReadReport(stale, 0) != HidDevice::ReadResult::Ok) return;
  }
}

void Transactions::NoteFailure() {
  if (link_.AdapterDevice->Lost() && OnDeviceLost) OnDeviceLost();
}

bool Transactions::WriteFile(const Report& report) {
  if (!link_.AdapterDevice) return false;
  DrainLateAnswers();
  if (link_.AdapterDevice->WriteReport(report)) return true;
  NoteFailure();
  return false;
}

bool Transactions::ReadFile(Report& report, int waitMs) {
  if (!link_.AdapterDevice) return false;
  const HidDevice::ReadResult result = link_.AdapterDevice->ReadReport(report, waitMs);
  if (result == HidDevice::ReadResult::Ok) return true;
  // A timeout does not mean the device failed, so only Failed asks whether the device is gone.
  if (result == HidDevice::ReadResult::Failed) NoteFailure();
  return false;
}

bool Transactions::ExchangeChunk(std::uint8_t command, std::uint32_t address, int chunk,
                                 bool checkError, int waitMs) {
  pause_(kChunkPauseMs);
  CommandReport[0] = kCommandReportId;
  CommandReport[1] = command;
  // Bytes 2 and 3 carry the address, high byte first: 0x0176 is sent as 0x01 then 0x76.
  CommandReport[2] = static_cast<std::uint8_t>((address >> 8) & 0xFF);
  CommandReport[3] = static_cast<std::uint8_t>(address & 0xFF);
  CommandReport[4] = static_cast<std::uint8_t>(chunk);
  if (!WriteFile(CommandReport)) return false;
  if (!ReadFile(ReplyReport, waitMs)) return false;
  // A zero status byte refuses the chunk. The error byte is checked only when the caller asks.
  if (ReplyReport[1] == 0) return false;
  if (checkError && ReplyReport[2] != 0) return false;
  return true;
}

bool Transactions::ReadBlock(std::uint8_t command, std::uint16_t address, std::uint8_t* dest,
                             std::uint16_t length) {
  // Held wider than 16 bits: a range past 65535 goes on at address 0.
  std::uint32_t running = address;
  int remaining = length;
  while (remaining > 0) {
    // For example, a length of 100 goes out as a chunk of 59 at the address, then a chunk of 41 at
    // the address plus 59.
    const int chunk = std::min(remaining, kChunkSize);
    if (!ExchangeChunk(command, running, chunk, true, BlockWaitFor(command))) return false;
    // The data follow the five header bytes of the answer.
    std::memcpy(dest, ReplyReport.data() + kHeaderSize, static_cast<std::size_t>(chunk));
    dest += chunk;
    running += static_cast<std::uint32_t>(chunk);
    remaining -= chunk;
  }
  return true;
}

bool Transactions::WriteBlock(std::uint8_t command, std::uint16_t address,
                              const std::uint8_t* data, std::uint16_t length) {
  std::uint32_t running = address;
  int remaining = length;
  while (remaining > 0) {
    const int chunk = std::min(remaining, kChunkSize);
    std::memcpy(CommandReport.data() + kHeaderSize, data, static_cast<std::size_t>(chunk));
    // The answer's error byte is not examined for writes.
    if (!ExchangeChunk(command, running, chunk, false, BlockWaitFor(command))) return false;
    data += chunk;
    running += static_cast<std::uint32_t>(chunk);
    remaining -= chunk;
  }
  return true;
}

bool Transactions::SendCommand(std::uint8_t command, const std::uint8_t* payload, int count) {
  if (!link_.AdapterReady) return false;
  CommandReport[0] = kCommandReportId;
  CommandReport[1] = command;
  if (count == 5) {
    CommandReport[2] = 4;
    std::memcpy(CommandReport.data() + 3, payload + 1, 4);
  } else {
    // Any other count is stored modulo 256, while at most 61 bytes are copied. A count of 70 sends
    // a length of 70 with 61 bytes, and a negative count copies nothing.
    CommandReport[2] = static_cast<std::uint8_t>(count & 0xFF);
    const int copied = std::clamp(count, 0, kRawPayloadMax);
    if (copied > 0) std::memcpy(CommandReport.data() + 3, payload, static_cast<std::size_t>(copied));
  }
  return WriteFile(CommandReport);
}

int Transactions::ReceiveReply(std::uint8_t* dest, int length) {
  if (!link_.AdapterReady) return -1;
  if (!ReadFile(ReplyReport, receiveWaitMs_)) return 0;
  if (ReplyReport[1] == 0 || ReplyReport[2] != 0) return 0;
  // At most kChunkSize bytes reach dest, and a negative length copies nothing.
  const int copied = std::clamp(length, 0, kChunkSize);
  if (copied > 0) std::memcpy(dest, ReplyReport.data() + kHeaderSize, static_cast<std::size_t>(copied));
  return length;
}
