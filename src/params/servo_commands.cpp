/*
 * Runs the servo procedures over the link: reading the identity and block into the page, writing
 * the edited block back, and restoring defaults. Each procedure checks the link state first, then
 * appends an error line and returns an outcome that names the failing step. imgReadClick sets
 * link_.ServoKind and link_.ServoName, and img5Click refuses to run until a kind is set.
 * BlockImage is shared with the owner, and img5Click overwrites it.
 */
#include "params/servo_commands.h"

#include <array>

#include "link/command_codes.h"
#include "link/servo_identity.h"

namespace {
// Wait passed to io_.Pause between the identify read and the parameter read.
constexpr int kReadPauseMs = 25;
// The one-byte answer must equal this value; any other answer counts as a failed restore.
constexpr std::uint8_t kDefaultsRestored = 0xAA;
}  // namespace

ServoCommands::ServoCommands(LinkState& link, Transactions& io, ServoUi& ui,
                             ParameterBlock& blockImage)
    : link_(link), io_(io), ui_(ui), BlockImage(blockImage) {}

ProcedureOutcome ServoCommands::imgReadClick() {
  // No servo kind is required here, because this procedure is what sets it.
  if (!link_.AdapterReady || link_.PollBusy) {
    ui_.AppendLine("Error 01:Please check connect of module!");
    return ProcedureOutcome::RefusedAt(Step::LinkCheck);
  }
  // The identify answer first, then the block, in one buffer.
  std::array<std::uint8_t, kParameterBlockSize> buffer{};
  const bool identified = io_.ReadBlock(command::Identify, 0, buffer.data(), 4);
  LinkState::Kind kind = LinkState::Kind::None;
  if (identified) {
    // The checks are independent: an answer of 3 or 2 also needs buffer[2] equal to 1, and 4
    // ignores it. So 3,x,2,y gives None.
    if (buffer[0] == 3 && buffer[2] == 1) kind = LinkState::Kind::Kind3;
    if (buffer[0] == 2 && buffer[2] == 1) kind = LinkState::Kind::Kind2;
    if (buffer[0] == 4) kind = LinkState::Kind::Kind4;
  }
  if (kind == LinkState::Kind::None) {
    ui_.AppendLine("Error 02:Please check connect of module!");
    // Clearing the kind makes img5Click refuse until a later read succeeds.
    ResetIdentity();
    return ProcedureOutcome::FailedAt(Step::Identify);
  }
  // The kind is set before the parameter read, so a failure at the next read leaves it set, with
  // the name unchanged.
  link_.ServoKind = kind;
  // The kind-3 page's label shows the version whatever the kind.
  ui_.SetIdentityLabel(IdentityLabel::Firmware3,
                       kFirmwareCaption + VersionText(buffer[1], buffer[2], buffer[3]));
  io_.Pause(kReadPauseMs);
  ParameterBlock block{};
  if (!io_.ReadBlock(command::ReadParameters, 0, block.data(), kParameterBlockSize)) {
    ui_.AppendLine("Error 03:Can't read parameter!");
    return ProcedureOutcome::FailedAt(Step::ReadParameters);
  }
  // A kind-2 servo still ends in Success, with only its kind and version label set and no block
  // shown.
  if (kind == LinkState::Kind::Kind3) {
    link_.ServoName = NameText(block);
    ui_.SetIdentityLabel(IdentityLabel::Name3, kServoNameCaption + link_.ServoName);
    ui_.SetIdentityLabel(IdentityLabel::Manufacture3, kManufactureCaption + DateText(block));
    ui_.SetDefaultEnabled(DefaultAllowed(block));
    ui_.ShowBlock(kind, block);
    ui_.AppendLine("Success read parameter!");
  } else if (kind == LinkState::Kind::Kind4) {
    link_.ServoName = NameText(block);
    ui_.SetDefaultEnabled(false);
    ui_.ShowBlock(kind, block);
    ui_.AppendLine("Success read parameter!");
  }
  return ProcedureOutcome::Success();
}

void ServoCommands::ResetIdentity() {
  link_.ServoKind = LinkState::Kind::None;
  link_.ServoName.clear();
  ui_.SetIdentityLabel(IdentityLabel::Firmware3, kFirmwareCaption);
  ui_.SetIdentityLabel(IdentityLabel::Firmware4, kFirmwareCaption);
  ui_.SetIdentityLabel(IdentityLabel::Name3, kServoNameCaption);
  ui_.SetIdentityLabel(IdentityLabel::Name4, kServoNameCaption);
  ui_.SetIdentityLabel(IdentityLabel::Manufacture3, kManufactureCaption);
  ui_.SetIdentityLabel(IdentityLabel::Manufacture4, kManufactureCaption);
}

ProcedureOutcome ServoCommands::img5Click() {
  if (!link_.AdapterReady || link_.ServoKind == LinkState::Kind::None || link_.PollBusy) {
    ui_.AppendLine("Error 05:Please check connect or module");
    return ProcedureOutcome::RefusedAt(Step::LinkCheck);
  }
  ParameterBlock servoBlock{};
  // A fresh read, not the block shown earlier, supplies the bytes the page does not own.
  if (!io_.ReadBlock(command::ReadParameters, 0, servoBlock.data(), kParameterBlockSize)) {
    ui_.AppendLine("Error 04:Can't read parameter!");
    return ProcedureOutcome::FailedAt(Step::ReadParameters);
  }
  // Every byte the editor does not own goes back as the servo just sent it.
  BlockImage = servoBlock;
  // A kind-2 block is written back exactly as read.
  if (link_.ServoKind == LinkState::Kind::Kind3 || link_.ServoKind == LinkState::Kind::Kind4)
    ui_.PatchBlock(link_.ServoKind, BlockImage);
  // On failure, BlockImage already holds the patched bytes.
  if (!io_.WriteBlock(command::WriteParameters, 0, BlockImage.data(), kParameterBlockSize)) {
    ui_.AppendLine("Error 06:Can't write parameter!");
    return ProcedureOutcome::FailedAt(Step::WriteParameters);
  }
  ui_.AppendLine("Success write parameter!");
  return ProcedureOutcome::Success();
}

ProcedureOutcome ServoCommands::vgcrnrbtnCornerButton9Click() {
  // The refusal here appends no line, unlike the other procedures.
  if (!link_.AdapterReady || link_.PollBusy) return ProcedureOutcome::RefusedAt(Step::LinkCheck);
  std::uint8_t answer = 0;
  // A failed read and a wrong answer give the same message.
  if (!io_.ReadBlock(command::RestoreDefaults, 0, &answer, 1) || answer != kDefaultsRestored) {
    ui_.AppendLine("Error! Can't set default!");
    return ProcedureOutcome::FailedAt(Step::RestoreDefaults);
  }
  ui_.AppendLine("Success to default!");
  return ProcedureOutcome::Success();
}
