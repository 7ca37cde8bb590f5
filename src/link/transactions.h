#pragma once

// The report exchange with the adapter: block transfers in chunks of 59 bytes
// and the raw command/answer pair of the firmware update.
//
// The two report buffers live as long as the link and are never cleared:
// each operation writes only its own bytes, so stale bytes of an earlier
// report travel on in the rest of the buffer. The adapter's firmware has
// always seen them; keep it so.

#include <cstdint>
#include <functional>

#include "link/hid_device.h"
#include "link/link_state.h"

class Transactions {
 public:
  // Pauses the UI thread; tests pass one that only records.
  using PauseFn = std::function<void(int ms)>;
  static void SleepPause(int ms);

  explicit Transactions(LinkState& link, PauseFn pause = SleepPause);

  Report CommandReport{};
  Report ReplyReport{};

  // One exchange per chunk of at most 59 bytes, each after a 25 ms pause.
  // True when every chunk was answered with a nonzero status (and, for
  // ReadBlock, a zero error byte); also true for length 0, which sends
  // nothing. The first failure ends the transfer; earlier chunks stay done.
  bool ReadBlock(std::uint8_t command, std::uint16_t address, std::uint8_t* dest,
                 std::uint16_t length);
  bool WriteBlock(std::uint8_t command, std::uint16_t address, const std::uint8_t* data,
                  std::uint16_t length);

  // Raw form: byte 2 is the payload length. A count of 5 sends payload bytes
  // 1 to 4 with length 4 (the first byte is skipped). Nothing is sent and
  // false returned while the adapter is not ready.
  bool SendCommand(std::uint8_t command, const std::uint8_t* payload, int count);
  // length when the answer was accepted, 0 when not, -1 (buffer untouched)
  // while the adapter is not ready.
  int ReceiveReply(std::uint8_t* dest, int length);

  // One report each way on the held adapter, for the poll and the bare mode
  // reports. WriteFile first drops answers that arrived after their command's
  // wait had ended, so that a late answer is never taken for the next one.
  bool WriteFile(const Report& report);
  bool ReadFile(Report& report, int waitMs);

  void Pause(int ms) { pause_(ms); }

  // Called when an exchange failed because the held device is gone, so that
  // it can be counted as removed once the running handler has ended.
  std::function<void()> OnDeviceLost;

  // The wait of ReceiveReply; the firmware update lengthens it for erases.
  int ReceiveWaitMs() const { return receiveWaitMs_; }
  void SetReceiveWaitMs(int ms) { receiveWaitMs_ = ms; }

  static constexpr int kChunkSize = 59;
  static constexpr int kChunkPauseMs = 25;

 private:
  // One chunk: fill the header, write, read, check.
  bool ExchangeChunk(std::uint8_t command, std::uint32_t address, int chunk, bool checkError,
                     int waitMs);
  void DrainLateAnswers();
  // After a failed write or read: tell whether the device itself is gone.
  void NoteFailure();

  LinkState& link_;
  PauseFn pause_;
  int receiveWaitMs_;
};
