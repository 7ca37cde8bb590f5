#pragma once

// The servo's boot loader: the device side of the firmware update's commands,
// which arrive in the raw report form (byte 2 the payload length, payload
// from byte 3) and are handed here by the adapter while a servo is plugged.
//
// - 128 BootQuery: payload length 4 and the four query guard bytes. Answers
//   "V", three version characters and the two-byte module code, and serves
//   the update from then on. Anything else is refused (status 0).
// - 129 MaskExchange: 22 challenge bytes. Answers 22 bytes of its own; the
//   mask is challenge XOR answer, as the host forms it.
// - 130 UpdateRecord: 22 bytes, unscrambled with the mask. Kind byte 0x0A
//   erases pages e1 to e2 (1 KiB each) and answers 0x55 (0x00 for a range
//   outside the memory); kind 0x3A writes its data bytes (at most the 17 the
//   payload holds) at the 16-bit address and answers the Intel HEX checksum
//   of what it received: count, address, type and data. Any other kind is
//   answered 0x00.
// - 131 BootExit: the three exit guard bytes first; answers 0x55 and stops
//   serving. Without the guard it is refused and keeps serving.
// Before a BootQuery, and after a BootExit, commands 129 to 131 are refused.
//
// The memory is 64 KiB of flash: erasing sets bytes to 0xFF, writing can
// only clear bits, as on the real part, so data written over an unerased
// page comes out wrong. A fresh servo's memory holds an old program (zeros).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "link/hid_device.h"

class SimBootLoader {
 public:
  static constexpr std::size_t kMemorySize = 65536;
  static constexpr std::size_t kPageSize = 1024;
  using Memory = std::vector<std::uint8_t>;  // kMemorySize bytes
  using Version = std::array<char, 3>;
  using ModuleCode = std::array<std::uint8_t, 2>;

  static constexpr Version kDefaultVersion = {'1', '3', '0'};
  static constexpr ModuleCode kDefaultModuleCode = {0x33, 0x01};

  SimBootLoader();

  // Answers one command report of the update protocol.
  Report Answer(const Report& command);

  // --- What it reports -----------------------------------------------------
  const Version& BootVersion() const { return version_; }
  // "0?2" is a boot loader the host refuses as too old.
  void SetBootVersion(const Version& version) { version_ = version; }
  const ModuleCode& Module() const { return moduleCode_; }
  void SetModuleCode(const ModuleCode& code) { moduleCode_ = code; }

  // --- What it holds -------------------------------------------------------
  const Memory& Flash() const { return memory_; }
  // Between an answered BootQuery and a guarded BootExit.
  bool Serving() const { return serving_; }
  // UpdateRecord commands answered since the last BootQuery.
  int RecordCount() const { return records_; }
  // Every erase carried out, as (first page, last page).
  const std::vector<std::pair<std::uint8_t, std::uint8_t>>& Erases() const { return erases_; }
  int BootExits() const { return exits_; }
  // The mask of the current update.
  const std::array<std::uint8_t, 22>& Mask() const { return mask_; }
  // The answers to MaskExchange come from this seed; a test may fix it.
  void SetMaskSeed(std::uint32_t seed) { seed_ = seed; }

  // --- Faults -------------------------------------------------------------
  // Records are counted from 0 at each BootQuery. Each fault strikes once.
  // The record of this index is answered with `answer` and not carried out.
  void AnswerWrongAt(int record, std::uint8_t answer);
  // While handling the record of this index, calls `unplug` (which pulls
  // the adapter off the bus); the record is not carried out.
  void UnplugAt(int record, std::function<void()> unplug);
  // MaskExchange is refused (status 0).
  void RefuseMask(bool refuse = true) { refuseMask_ = refuse; }
  void ClearFaults();

 private:
  Report Query(const Report& command);
  Report ExchangeMask(const Report& command);
  Report Record(const Report& command);
  Report Exit(const Report& command);
  std::uint8_t Erase(std::uint8_t first, std::uint8_t last);
  std::uint8_t Write(const std::array<std::uint8_t, 22>& plain);
  std::uint8_t NextRandom();

  Version version_ = kDefaultVersion;
  ModuleCode moduleCode_ = kDefaultModuleCode;
  Memory memory_;
  bool serving_ = false;
  bool maskAgreed_ = false;
  std::array<std::uint8_t, 22> mask_{};
  std::uint32_t seed_ = 0x2545F491;
  int records_ = 0;
  int exits_ = 0;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> erases_;

  std::optional<std::pair<int, std::uint8_t>> wrongAnswer_;
  std::optional<int> unplugAt_;
  std::function<void()> unplug_;
  bool refuseMask_ = false;
};
