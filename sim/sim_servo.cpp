/*
 * Models a servo's parameter memory as a live block plus a factory block that a restore copies
 * over it. It also holds the identify data and a boot loader whose finished updates can reset the
 * servo or change its kind. Name and production date are written into both blocks, and SetKind
 * carries them into the new kind's factory block.
 */
#include "sim/sim_servo.h"

#include <algorithm>
#include <stdexcept>

#include "sim/factory_blocks.h"

namespace {

namespace off = block_offset;

bool InBlock(std::uint16_t address, std::size_t length) {
  // Length is checked first so the unsigned subtraction cannot wrap. With a 95-byte block, 10
  // bytes at address 85 fit (85 <= 85), but at 86 they do not.
  return length <= kParameterBlockSize && address <= kParameterBlockSize - length;
}

void CopyIdentity(const ParameterBlock& from, ParameterBlock& to) {
  std::copy_n(from.begin() + off::NameField, off::NameFieldLength, to.begin() + off::NameField);
  to[off::ProdYear] = from[off::ProdYear];
  to[off::ProdMonth] = from[off::ProdMonth];
  to[off::ProdDay] = from[off::ProdDay];
}

}  // namespace

SimServo::SimServo(int kind)
    : kind_(kind),
      typeByte_(static_cast<std::uint8_t>(kind)),
      version_(SimDefaultFirmwareVersion(kind)),
      block_(SimFactoryBlock(kind)),
      factory_(block_) {}

void SimServo::SetKind(int kind) {
  ParameterBlock factory = SimFactoryBlock(kind);
  // The old identity goes into the new kind's factory block, and that block replaces both blocks.
  // Every other live setting is lost.
  CopyIdentity(block_, factory);
  kind_ = kind;
  typeByte_ = static_cast<std::uint8_t>(kind);
  factory_ = factory;
  block_ = factory;
}

Report SimServo::AnswerBoot(const Report& command) {
  const int exits = bootLoader_.BootExits();
  Report answer = bootLoader_.Answer(command);
  // Only a BootExit that happened during this command, with records written, counts as a finished
  // update. Every other command's answer passes through with no effect.
  if (bootLoader_.BootExits() == exits || bootLoader_.RecordCount() == 0) return answer;
  // A kind change already installs fresh factory settings, so the reset branch runs only when the
  // kind stays the same.
  if (kindAfterUpdate_ != 0 && kindAfterUpdate_ != kind_)
    SetKind(kindAfterUpdate_);
  else if (resetOnUpdate_)
    block_ = factory_;
  return answer;
}

std::array<std::uint8_t, 4> SimServo::IdentifyData() const {
  return {typeByte_, version_[0], version_[1], version_[2]};
}

std::string SimServo::Name() const {
  return std::string(block_.begin() + off::NameField,
                     block_.begin() + off::NameField + off::NameFieldLength);
}

void SimServo::SetName(std::string_view name) {
  if (name.size() > off::NameFieldLength) {
    throw std::invalid_argument("a servo name has at most 8 bytes");
  }
  for (ParameterBlock* b : {&block_, &factory_}) {
    std::fill_n(b->begin() + off::NameField, off::NameFieldLength, 0);
    std::copy(name.begin(), name.end(), b->begin() + off::NameField);
  }
}

SimServo::ProductionDate SimServo::Production() const {
  return {block_[off::ProdYear], block_[off::ProdMonth], block_[off::ProdDay]};
}

void SimServo::SetProduction(const ProductionDate& date) {
  for (ParameterBlock* b : {&block_, &factory_}) {
    (*b)[off::ProdYear] = date.yearSince2000;
    (*b)[off::ProdMonth] = date.month;
    (*b)[off::ProdDay] = date.day;
  }
}

bool SimServo::Read(std::uint16_t address, std::span<std::uint8_t> out) const {
  if (!InBlock(address, out.size())) return false;
  std::copy_n(block_.begin() + address, out.size(), out.begin());
  return true;
}

bool SimServo::Write(std::uint16_t address, std::span<const std::uint8_t> data) {
  if (!InBlock(address, data.size())) return false;
  for (std::size_t i = 0; i < data.size(); ++i)
    if (!stuck_[address + i]) block_[address + i] = data[i];
  return true;
}

std::uint8_t SimServo::RestoreDefaults() {
  if (restoreAnswer_ == kRestoredAnswer) block_ = factory_;
  return restoreAnswer_;
}
