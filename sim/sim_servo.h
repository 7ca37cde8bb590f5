#pragma once

// A simulated servo: what it answers to an identify, its 95-byte parameter
// block and the factory block it restores, and its boot loader.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "params/parameter_block.h"
#include "sim/sim_boot_loader.h"

class SimServo {
 public:
  using FirmwareVersion = std::array<std::uint8_t, 3>;

  // The date as the block stores it: one byte each, the year counted from 2000.
  struct ProductionDate {
    std::uint8_t yearSince2000 = 0;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool operator==(const ProductionDate&) const = default;
  };

  // What a restored servo answers (any other answer means it did not restore).
  static constexpr std::uint8_t kRestoredAnswer = 0xAA;

  // A fresh servo of kind 2, 3 or 4 with that kind's factory block, name,
  // production date and firmware version. Throws std::invalid_argument for
  // any other kind.
  explicit SimServo(int kind = 3);

  int Kind() const { return kind_; }
  // Turns this into a servo of another kind with that kind's factory
  // settings; the name, production date and firmware version stay.
  void SetKind(int kind);

  // The identify answer: type byte (the kind unless overridden), then the
  // three version bytes. The poll counts a servo only with type 3 or 4 and
  // version byte 2 (the middle one) equal to 1.
  std::uint8_t TypeByte() const { return typeByte_; }
  void SetTypeByte(std::uint8_t type) { typeByte_ = type; }
  const FirmwareVersion& Version() const { return version_; }
  void SetVersion(const FirmwareVersion& version) { version_ = version; }
  std::array<std::uint8_t, 4> IdentifyData() const;

  // The 8 bytes of the block's name field as stored: an asterisk stands for
  // a space, a zero byte ends the name.
  std::string Name() const;
  // Stores up to 8 bytes as given, zero-padded (pass '*' for a space; a
  // string may hold zero bytes). Throws std::invalid_argument when longer.
  // The name is the servo's own: it goes into the factory block too, so
  // restoring defaults keeps it. The production date likewise.
  void SetName(std::string_view name);
  ProductionDate Production() const;
  void SetProduction(const ProductionDate& date);

  const ParameterBlock& Block() const { return block_; }
  void SetBlock(const ParameterBlock& block) { block_ = block; }
  const ParameterBlock& FactoryBlock() const { return factory_; }
  void SetFactoryBlock(const ParameterBlock& block) { factory_ = block; }

  // Parameter memory as the adapter's block commands reach it. False, with
  // nothing done, for a range that does not lie wholly within the block.
  bool Read(std::uint16_t address, std::span<std::uint8_t> out) const;
  bool Write(std::uint16_t address, std::span<const std::uint8_t> data);

  // Answers a restore request: restores the factory block and answers 0xAA,
  // unless another answer has been set, in which case it answers that and
  // keeps its block.
  std::uint8_t RestoreDefaults();
  std::uint8_t RestoreAnswer() const { return restoreAnswer_; }
  void SetRestoreAnswer(std::uint8_t answer) { restoreAnswer_ = answer; }

  // A byte the servo keeps as it is whatever is written to it, as a servo
  // that will not take a value does: a write then reads back different.
  void SetStuckByte(std::size_t offset) { stuck_.at(offset) = true; }

  SimBootLoader& BootLoader() { return bootLoader_; }

  // What a finished firmware update (a guarded BootExit after records were
  // written) does to the servo: by default nothing; it may take its factory
  // block, as some servos do, or come back as a servo of another kind.
  void SetResetOnUpdate(bool reset) { resetOnUpdate_ = reset; }
  void SetKindAfterUpdate(int kind) { kindAfterUpdate_ = kind; }
  // The boot loader's answer to a command of the update, with those effects.
  Report AnswerBoot(const Report& command);

 private:
  int kind_;
  std::uint8_t typeByte_;
  FirmwareVersion version_;
  ParameterBlock block_;
  ParameterBlock factory_;
  std::uint8_t restoreAnswer_ = kRestoredAnswer;
  std::array<bool, kParameterBlockSize> stuck_{};
  SimBootLoader bootLoader_;
  bool resetOnUpdate_ = false;
  int kindAfterUpdate_ = 0;  // 0: stays as it is
};
