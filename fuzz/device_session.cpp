/*
 * Implements the session of device_session.h. PrepareFirmwareFiles puts encrypted firmware files
 * into the scratch folder. RunSession wires a ServoLink and a FirmwareUpdate to a UI whose only
 * answers come from SessionChoices, then drives them in a fixed order. FuzzDevice and FuzzBackend
 * turn the bytes of one shared ByteSource into write results and read answers, following the input
 * format in the header. PrepareFirmwareFiles has to run before any session, because
 * ChooseFirmwareFile only hands out paths.
 */
#include "device_session.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cipher/txaes.h"
#include "firmware/firmware_key.h"
#include "firmware/firmware_ui.h"
#include "firmware/firmware_update.h"
#include "link/device_change_source.h"
#include "link/link_ui.h"
#include "params/servo_link.h"
#include "scratch_folder.h"

namespace {

// Indexed by FirmwareFile. The kCancelled entry is never used as a path, since ChooseFirmwareFile
// returns false before reaching it.
constexpr const char* kFileNames[kFirmwareFileCount] = {"", "sound.sfw", "damaged.sfw",
                                                        "garbage.sfw"};

// The simulator's module and model, the first lines of its sample firmware.
constexpr const char* kSoundText =
    "@3301SIM K3   fuzz session\r\n"
    "$0001\r\n"
    ":020000040000FA\r\n"
    ":10000000CBBED3A6811058DF3443A676C621D1E6F5\r\n"
    ":10001000B4444FCC1364520D4C61E7C7970FD3F82B\r\n"
    ":00000001FF\r\n";
// Packed as damaged.sfw, giving the update a second, shorter text from a well-formed container.
constexpr const char* kDamagedText =
    "@3301SIM K3   fuzz session\r\n"
    "$0001\r\n"
    ":10000000CBBED3A6811058DF3443A676C621D1E6F6\r\n";

// Device changes come from nowhere: Start scans once, and that is all.
class QuietSource : public DeviceChangeSource {
 public:
  bool Start(std::function<void()>) override { return true; }
};

// Keeps every status line in memo, which RunSession returns. The file and model questions are
// answered from the choices, and every other call is ignored.
class SessionUi : public ServoUi, public FirmwareUi {
 public:
  explicit SessionUi(const SessionChoices& choices) : choices_(choices) {}
  std::vector<std::string> memo;

  void AppendLine(const std::string& line) override { memo.push_back(line); }
  void ReplaceLastLine(const std::string& line) override {
    // On an empty memo this simply appends.
    if (!memo.empty()) memo.pop_back();
    memo.push_back(line);
  }
  void RepaintLog() override {}
  void LetWindowPaint() override {}
  void SetPollTimer(bool) override {}
  bool ChooseFirmwareFile(std::string& path) override {
    // Reduced again because file may be set directly rather than through FromByte.
    const int file = choices_.file % kFirmwareFileCount;
    if (file == kCancelled) return false;
    path = ScratchPath(kFileNames[file]);
    return true;
  }
  bool ConfirmModel(const std::string&) override { return choices_.confirmModel; }
  void ClearLog() override { memo.clear(); }
  void ShowConnection(bool) override {}
  void SetIdentityLabel(IdentityLabel, const std::string&) override {}
  void SelectPage(LinkState::Kind) override {}
  void SetDefaultEnabled(bool) override {}
  void ShowBlock(LinkState::Kind, const ParameterBlock&) override {}
  void PatchBlock(LinkState::Kind, ParameterBlock&) override {}

 private:
  SessionChoices choices_;
};

void WriteText(const std::string& path, const std::string& text) {
  WriteScratchFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Writes the text as name.txt and encrypts it into name with the firmware key. Failure aborts,
// because every session would otherwise test a missing file.
void Pack(const std::string& text, const std::string& name) {
  const std::string plain = ScratchPath(name + ".txt");
  WriteText(plain, text);
  TXAes cipher;
  const auto key = FirmwareKey();
  if (!cipher.AESEncFile(plain.c_str(), ScratchPath(name).c_str(), key.data())) {
    std::perror(name.c_str());
    std::abort();
  }
}

}  // namespace

// Bit 0 selects the switched adapter, bit 1 confirms the model, and bits 2 to 7 modulo 4 pick the
// file. For example, 0x0B gives switched, confirmed, and (0x0B >> 2) % 4 = 2, which is
// kDamagedImage.
SessionChoices SessionChoices::FromByte(std::uint8_t byte) {
  SessionChoices choices;
  choices.switchedAdapter = (byte & 1) != 0;
  choices.confirmModel = (byte & 2) != 0;
  choices.file = (byte >> 2) % kFirmwareFileCount;
  return choices;
}

// Inverse of FromByte for an in-range file: switched, confirmed and file 2 give 1 | 2 | 8 = 0x0B.
std::uint8_t SessionChoices::ToByte() const {
  return static_cast<std::uint8_t>((switchedAdapter ? 1 : 0) | (confirmModel ? 2 : 0) |
                                   (file % kFirmwareFileCount) << 2);
}

void PrepareFirmwareFiles() {
  Pack(kSoundText, kFileNames[kSoundImage]);
  Pack(kDamagedText, kFileNames[kDamagedImage]);
  // Plain, unencrypted bytes, so the update is handed something that is not a container.
  WriteText(ScratchPath(kFileNames[kNoContainer]), std::string(48, 'x'));
}

std::string ProductFor(const SessionChoices& choices) {
  return choices.switchedAdapter ? "Servo Adapter 1.2" : "Servo Adapter";
}

std::vector<std::string> RunSession(HidBackend& backend, const SessionChoices& choices) {
  LinkState link;
  SessionUi ui(choices);
  ParameterBlock block{};
  std::vector<std::unique_ptr<DeviceChangeSource>> sources;
  sources.push_back(std::make_unique<QuietSource>());
  ServoLink servo(link, backend, std::move(sources), ui, block, [](int) {});
  TXAes xs1;
  // Steps by 7 modulo 255 from 0, giving 7, 14, … and, after 252, (252 + 7) % 255 = 4. The
  // sequence is the same on every run, so seed maker and fuzzer build identical payloads.
  std::uint8_t next = 0;
  FirmwareUpdate update(link, servo.io, xs1, ui,
                        FirmwareUpdate::Hooks{[&servo] { servo.commands.imgReadClick(); },
                                              &servo.jv1, [&next] {
                                                next = static_cast<std::uint8_t>((next + 7) % 255);
                                                return next;
                                              }});
  // Three poll ticks, the three command clicks, one more tick, then the update. Both the input
  // format and recorded seeds follow this call order, so reordering these lines makes stored seeds
  // answer the wrong calls.
  servo.jv1.Start();
  for (int tick = 0; tick < 3; ++tick) servo.poll.tmr1Timer();
  servo.commands.imgReadClick();
  servo.commands.img5Click();
  servo.commands.vgcrnrbtnCornerButton9Click();
  servo.poll.tmr1Timer();
  update.imgUPFClick();
  return ui.memo;
}

bool FuzzDevice::WriteReport(const Report&) {
  // After the input runs out every write fails. Before that, one byte is taken and bit 0 set means
  // failure.
  if (source_.Empty()) return false;
  return (source_.Next() & 1) == 0;
}

// waitMs is ignored. Values 0 and 3 fill the whole report, and bytes past the input end read as 0
// through Next.
HidDevice::ReadResult FuzzDevice::ReadReport(Report& report, int) {
  if (source_.Empty()) return ReadResult::Failed;
  switch (source_.Next() % 4) {
    case 1:
      return ReadResult::TimedOut;
    case 2:
      return ReadResult::Failed;
    default:
      for (std::uint8_t& byte : report) byte = source_.Next();
      return ReadResult::Ok;
  }
}

std::vector<HidDeviceInfo> FuzzBackend::Enumerate(std::uint16_t vendorId,
                                                  std::uint16_t productId) {
  // Only the adapter's own ids find anything.
  if (vendorId != kAdapterVendorId || productId != kAdapterProductId) return {};
  return {HidDeviceInfo{"fuzz", kAdapterVendorId, kAdapterProductId, product_}};
}

OpenResult FuzzBackend::Open(const std::string&) {
  OpenResult result;
  // Every open succeeds whatever the path. All devices share one ByteSource, so a reopened device
  // continues where the last one stopped.
  result.device = std::make_unique<FuzzDevice>(source_, product_);
  return result;
}
