#include "firmware/firmware_update.h"

#include <cctype>
#include <cstdio>

#include "build_settings.h"
#include "firmware/firmware_loader.h"
#include "firmware/image_check.h"
#include "link/command_codes.h"
#include "link/reply_wait.h"

namespace {

constexpr const char* kCheckConnect = "Error :Please check connect of module!";
constexpr const char* kBootVersionError = "Boot Version:ERROR!";
constexpr const char* kBootTooOld =
    "Boot Version is too old, Can't update.Please use v1.1 software to update.";
constexpr const char* kAborted = "Error Update,please check connect.";
constexpr const char* kMaskFailed = "Error Update-01 please check connect.";
constexpr const char* kUnreadable = "Error Update-03 Can't read firmware file.";
constexpr const char* kModuleMismatch = "Error 1030:Firmware is incorrect.";
constexpr const char* kModelMismatch = "Error 1031:Firmware is incorrect.";
constexpr const char* kNotConfirmed = "Error 1032:Firmware upgrade is terminated.";
constexpr const char* kUpdating = "Update....Don't Remove device!";
constexpr const char* kEraseError = "Error Update-02 Erase error.";
constexpr const char* kWriteError = "Error Update-02 Write error.";
constexpr const char* kSuccess = "Success Update!";
constexpr const char* kQuestionHead =
    "Unable to determine the current module model.The firmware you currently select is "
    "suitable for module [ ";
constexpr const char* kQuestionTail =
    " ].If you select an inappropriate firmware to update to the current module, it may "
    "cause damage.Please select YES to update, else please choose No.";

// Adapters whose product string holds this need their mode switched around
// an update.
constexpr const char* kSwitchedAdapterMark = "1.2";

// "-->0x%.2x at %d line": the answer in two lower-case digits, the line from 0.
std::string WrongAnswerLine(std::uint8_t answer, long long index) {
  char text[64];
  std::snprintf(text, sizeof text, "-->0x%.2x at %lld line", static_cast<unsigned>(answer), index);
  return text;
}

std::string WithoutSpaces(const std::string& text) {
  std::string result;
  for (const char c : text)
    if (c != ' ') result.push_back(c);
  return result;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Holds the device watcher's notifications for as long as it lives. The
// window handles events during the update (its dialogs, and between records
// to keep painting); an adapter plugged in meanwhile would start the poll,
// and one pulled out shows up only as failed exchanges. Both are delivered
// once the update has ended.
class HeldNotifications {
 public:
  explicit HeldNotifications(DeviceController* watcher) : watcher_(watcher) {
    if (watcher_) watcher_->SetHeld(true);
  }
  ~HeldNotifications() {
    if (watcher_) watcher_->SetHeld(false);
  }
  HeldNotifications(const HeldNotifications&) = delete;
  HeldNotifications& operator=(const HeldNotifications&) = delete;

 private:
  DeviceController* watcher_;
};

}  // namespace

FirmwareUpdate::FirmwareUpdate(LinkState& link, Transactions& io, TXAes& xs1, FirmwareUi& ui,
                               Hooks hooks)
    : link_(link), io_(io), xs1_(xs1), ui_(ui), hooks_(std::move(hooks)) {
  if (!hooks_.random) hooks_.random = MakeRandomByteSource();
}

ProcedureOutcome FirmwareUpdate::imgUPFClick() {
  // From the first step on: whatever attaches meanwhile is dealt with once
  // the update has ended, when the poll may run again.
  const HeldNotifications held(hooks_.deviceWatcher);
  bootHeld_ = false;
  try {
    return Run();
  } catch (...) {
    // A file that cannot be read, memory or the front end may throw; the
    // boot loader must not be left waiting for records it never gets.
    if (bootHeld_) {
      try {
        SendBootExit();
      } catch (...) {
      }
    }
    throw;
  }
}

ProcedureOutcome FirmwareUpdate::Run() {
  exit_ = ProcedureOutcome::Success();
  ui_.SetPollTimer(false);
  if (!link_.AdapterReady || link_.PollBusy) {
    ui_.AppendLine(kCheckConnect);
    return ProcedureOutcome::RefusedAt(Step::LinkCheck);
  }

  bool adapterSwitched = false;
  if (link_.ServoKind == LinkState::Kind::None && link_.AdapterDevice &&
      link_.AdapterDevice->ProductString().find(kSwitchedAdapterMark) != std::string::npos) {
    WriteModeReport(0);
    adapterSwitched = true;
    // Its outcome is not examined; it may tell us the servo's kind and name.
    if (hooks_.readCommand) hooks_.readCommand();
  }

  if (!QueryBootLoader()) return exit_;
  FirmwareImage image;
  if (!ChooseAndLoad(image)) return exit_;
  if (!ExchangeMask()) return exit_;
  if (!CheckHeader(image)) return exit_;

  ui_.AppendLine(kUpdating);
  ui_.RepaintLog();
  if (SendImage(image) == Sent::Aborted) return exit_;
  Finish(adapterSwitched);
  return ProcedureOutcome::Success();
}

bool FirmwareUpdate::QueryBootLoader() {
  // The count-5 form skips the first byte.
  std::uint8_t query[5] = {0};
  for (std::size_t i = 0; i < build_settings::kBootQueryGuard.size(); ++i)
    query[i + 1] = build_settings::kBootQueryGuard[i];
  bootHeld_ = true;
  io_.SendCommand(command::BootQuery, query, 5);
  io_.Pause(kBootQueryPauseMs);
  // A failed read leaves the zeros, which count as "not V".
  std::uint8_t answer[6] = {0};
  io_.ReceiveReply(answer, 6);
  if (answer[0] != 'V') {
    exit_ = ProcedureOutcome::FailedAt(Step::BootQuery);
    ui_.AppendLine(kBootVersionError);
    SendBootExit();
    ui_.SetPollTimer(true);
    return false;
  }
  std::string version = "Boot Version:";
  version.append(reinterpret_cast<const char*>(answer), 4);
  ui_.AppendLine(version);
  ModuleCode = {answer[4], answer[5]};
  if (answer[1] == '0' && answer[3] == '2') {
    exit_ = ProcedureOutcome::FailedAt(Step::BootTooOld);
    ui_.AppendLine(kBootTooOld);
    SendBootExit();
    ui_.SetPollTimer(true);
    return false;
  }
  return true;
}

bool FirmwareUpdate::ChooseAndLoad(FirmwareImage& image) {
  std::string path;
  if (!ui_.ChooseFirmwareFile(path)) {
    exit_ = ProcedureOutcome::CancelledAt(Step::FileChoice);
    AbortPath();
    return false;
  }
  auto loaded = LoadFirmwareImage(xs1_, path);
  // Nothing has reached the servo's memory yet: a file we cannot use is
  // refused here, whole, before the first record.
  if (!loaded || loaded->empty() || !ParseFirmwareHeader(loaded->front())) {
    exit_ = ProcedureOutcome::FailedAt(Step::FileLoad);
    EndAndResume(kUnreadable);
    return false;
  }
  if (const auto damaged = FirstDamagedLine(*loaded)) {
    // Numbered from 1, as a text editor shows the line.
    exit_ = ProcedureOutcome::FailedAt(Step::FileLoad);
    EndAndResume("Error Update-04 Firmware file is damaged at line " +
                 std::to_string(damaged->index + 1) + ".");
    return false;
  }
  image = std::move(*loaded);
  return true;
}

bool FirmwareUpdate::ExchangeMask() {
  PayloadMask challenge;
  for (auto& byte : challenge) byte = hooks_.random();
  io_.SendCommand(command::MaskExchange, challenge.data(), kPayloadSize);
  PayloadMask answer{};
  // Only 0 is a failure: -1 (adapter gone) fails at a later check.
  if (io_.ReceiveReply(answer.data(), kPayloadSize) == 0) {
    exit_ = ProcedureOutcome::FailedAt(Step::MaskExchange);
    SendBootExit();
    ui_.SetPollTimer(true);
    ui_.AppendLine(kMaskFailed);
    return false;
  }
  for (int i = 0; i < kPayloadSize; ++i) RecordMask[i] = challenge[i] ^ answer[i];
  return true;
}

bool FirmwareUpdate::CheckHeader(const FirmwareImage& image) {
  // ChooseAndLoad has made sure the pairs are hexadecimal.
  const FirmwareHeader header = *ParseFirmwareHeader(image.front());
  if (!header.hasMarker) {
    exit_ = ProcedureOutcome::FailedAt(Step::FileHeader);
    EndAndResume("");
    return false;
  }
  if (header.byte1 != ModuleCode[0] || header.byte2 != ModuleCode[1]) {
    exit_ = ProcedureOutcome::FailedAt(Step::ModuleCode);
    EndAndResume(kModuleMismatch);
    return false;
  }
  const std::string name = WithoutSpaces(link_.ServoName);
  if (name.size() >= 2 || link_.ServoKind != LinkState::Kind::None) {
    if (!EqualIgnoringCase(name, header.model)) {
      exit_ = ProcedureOutcome::FailedAt(Step::Model);
      EndAndResume(kModelMismatch);
      return false;
    }
    return true;
  }
  // The module's model cannot be determined: the user decides.
  if (!ui_.ConfirmModel(kQuestionHead + header.model + kQuestionTail)) {
    exit_ = ProcedureOutcome::CancelledAt(Step::Confirmation);
    EndAndResume(kNotConfirmed);
    return false;
  }
  return true;
}

FirmwareUpdate::Sent FirmwareUpdate::SendImage(const FirmwareImage& image) {
  const long long lines = static_cast<long long>(image.size());
  std::string shown;
  for (long long j = 0; j < lines; ++j) {
    const std::string& line = image[static_cast<std::size_t>(j)];
    // A line can be both: the erase goes first, each with its own check.
    if (IsEraseLine(line)) {
      if (SendRecord(*BuildEraseRecord(line)) != kEraseAnswer) {
        exit_ = ProcedureOutcome::FailedAt(Step::Erase);
        ui_.AppendLine(kEraseError);
        AbortPath();
        return Sent::Aborted;
      }
    }
    if (IsDataLine(line)) {
      const Record record = *BuildDataRecord(line);
      const std::uint8_t answer = SendRecord(record);
      if (answer != record.answer) {
        exit_ = ProcedureOutcome::FailedAt(Step::Write);
        ui_.AppendLine(kWriteError);
        ui_.AppendLine(WrongAnswerLine(answer, j));
        AbortPath();
        return Sent::Aborted;
      }
    }
    // Most lines leave the percentage as it is; only a new one is painted.
    const int percent = static_cast<int>(j * 100 / lines);
    std::string progress = std::to_string(percent) + "%";
    if (progress != shown) {
      ui_.ReplaceLastLine(progress);
      ui_.ShowProgress(percent);
      ui_.RepaintLog();
      shown = std::move(progress);
    }
    ui_.LetWindowPaint();
  }
  return Sent::Ok;
}

std::uint8_t FirmwareUpdate::SendRecord(const Record& record) {
  const Payload payload = BuildPayload(record, RecordMask, hooks_.random);
  io_.SendCommand(command::UpdateRecord, payload.data(), kPayloadSize);
  // The answer byte is preset: an answer that is not read compares as 0.
  std::uint8_t answer[1] = {0};
  // Erasing and writing flash take the servo a while.
  const int usualWait = io_.ReceiveWaitMs();
  io_.SetReceiveWaitMs(reply_wait::kSlowMs);
  io_.ReceiveReply(answer, 1);
  io_.SetReceiveWaitMs(usualWait);
  return answer[0];
}

void FirmwareUpdate::Finish(bool adapterSwitched) {
  if (adapterSwitched) WriteModeReport(1);
  SendBootExit();
  link_.PollBusy = false;
  link_.ServoPresent = false;
  link_.ServoWasPresent = false;
  link_.ServoKind = LinkState::Kind::None;
  ui_.SetPollTimer(true);
  ui_.AppendLine(kSuccess);
}

void FirmwareUpdate::AbortPath() {
  SendBootExit();
  ui_.AppendLine(kAborted);
}

void FirmwareUpdate::EndAndResume(const std::string& line) {
  SendBootExit();
  ui_.SetPollTimer(true);
  if (!line.empty()) ui_.AppendLine(line);
}

void FirmwareUpdate::SendBootExit() {
  bootHeld_ = false;
  if (!link_.AdapterReady) return;
  // Only the guard is defined; the rest of the payload stays zero.
  std::uint8_t payload[kPayloadSize] = {0};
  for (std::size_t i = 0; i < build_settings::kBootExitGuard.size(); ++i)
    payload[i] = build_settings::kBootExitGuard[i];
  io_.SendCommand(command::BootExit, payload, kPayloadSize);
  std::uint8_t answer[1] = {0};
  if (link_.AdapterReady) io_.ReceiveReply(answer, 1);
}

// A bare report: bytes 3 on keep what the last report left in the buffer.
void FirmwareUpdate::WriteModeReport(std::uint8_t mode) {
  io_.CommandReport[0] = kCommandReportId;
  io_.CommandReport[1] = command::AdapterModeWrite;
  io_.CommandReport[2] = mode;
  io_.WriteFile(io_.CommandReport);
  io_.ReadFile(io_.ReplyReport, reply_wait::kBlockMs);
}
