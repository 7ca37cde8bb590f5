/*
 * Runs one poll tick. It sends an identify report, waits the short poll time for the answer, and
 * updates LinkState's presence and kind. It compares presence with the previous tick to announce a
 * plug-in or a removal. An announcement pauses, shows the firmware version, then reads the
 * parameter block to fill in the name, the date, the Default button and the editor. PollBusy stays
 * set from the send until the tick completes; when no adapter is ready, the tick clears it and
 * returns.
 */
#include "link/servo_poll.h"

#include "link/command_codes.h"
#include "link/reply_wait.h"
#include "link/servo_identity.h"

namespace {
constexpr int kAnnouncePauseMs = 25;
}

ServoPoll::ServoPoll(LinkState& link, Transactions& io, ServoUi& ui)
    : link_(link), io_(io), ui_(ui) {}

void ServoPoll::tmr1Timer() {
  if (!link_.AdapterReady) {
    link_.PollBusy = false;
    return;
  }
  link_.PollBusy = true;
  // The poll's own reports, not the shared buffers: zeroed, identify at 0.
  Report command{};
  command[0] = kCommandReportId;
  command[1] = command::Identify;
  command[4] = 4;
  // A failed exchange leaves PollBusy set: the commands refuse to start
  // until a tick completes again.
  if (!io_.WriteFile(command)) return;
  Report answer{};
  if (!io_.ReadFile(answer, reply_wait::kPollMs)) return;

  // Byte 1 set and byte 2 zero is an accepted answer. A servo counts only when byte 7 is 1 and
  // byte 5 is 3 or 4. A byte 5 of 2, for example, leaves ServoPresent false but still selects the
  // kind-3 page.
  if (answer[1] == 1 && answer[2] == 0) {
    LinkState::Kind kind = LinkState::Kind::None;
    if (answer[7] == 1 && answer[5] == 3) kind = LinkState::Kind::Kind3;
    if (answer[7] == 1 && answer[5] == 4) kind = LinkState::Kind::Kind4;
    link_.ServoPresent = kind != LinkState::Kind::None;
    link_.ServoKind = kind;
    ui_.SelectPage(kind == LinkState::Kind::Kind4 ? LinkState::Kind::Kind4
                                                  : LinkState::Kind::Kind3);
  } else {
    link_.ServoPresent = false;
  }

  // Only changes are acted on: a servo present on consecutive ticks is announced once. A failed
  // exchange returns before this point, so ServoWasPresent keeps its earlier value.
  if (!link_.ServoWasPresent && link_.ServoPresent) Announce(link_.ServoKind, answer);
  if (link_.ServoWasPresent && !link_.ServoPresent) ui_.AppendLine("Servo remove!");
  link_.ServoWasPresent = link_.ServoPresent;
  link_.PollBusy = false;
}

void ServoPoll::Announce(LinkState::Kind kind, const Report& answer) {
  io_.Pause(kAnnouncePauseMs);
  ui_.AppendLine("Servo plug-in!");
  // The version comes from answer bytes 6 to 8 of the identify answer, not from the block.
  const std::string version = VersionText(answer[6], answer[7], answer[8]);
  const bool kind3 = kind == LinkState::Kind::Kind3;
  ui_.SetIdentityLabel(kind3 ? IdentityLabel::Firmware3 : IdentityLabel::Firmware4,
                       kFirmwareCaption + version);
  ParameterBlock block{};
  // A failed read is silent: the servo still counts as found.
  if (!io_.ReadBlock(command::ReadParameters, 0, block.data(), kParameterBlockSize)) return;
  link_.ServoName = NameText(block);
  if (kind3) {
    ui_.SetIdentityLabel(IdentityLabel::Name3, kServoNameCaption + link_.ServoName);
    ui_.SetDefaultEnabled(DefaultAllowed(block));
    ui_.SetIdentityLabel(IdentityLabel::Manufacture3, kManufactureCaption + DateText(block));
  } else {
    ui_.SetIdentityLabel(IdentityLabel::Name4, kServoNameCaption + link_.ServoName);
    ui_.SetIdentityLabel(IdentityLabel::Manufacture4, kManufactureCaption + DateText(block));
    ui_.SetDefaultEnabled(false);
  }
  ui_.ShowBlock(kind, block);
}
