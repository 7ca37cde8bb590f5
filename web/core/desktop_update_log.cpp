// The desktop's firmware update, natively: the same ServoLink and
// FirmwareUpdate that the window and servoctl put together, on the
// simulated adapter with a kind-3 servo, from the .sfw given. Prints every
// report that crossed, in order ("> " to the adapter, "< " to the host, 64
// bytes in hex), and the outcome last. The web tests compare the records in
// this log with those the page's core sends through the fake WebHID.
//
// Usage: desktop_update_log FILE.sfw

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cipher/txaes.h"
#include "firmware/firmware_ui.h"
#include "firmware/firmware_update.h"
#include "link/link_state.h"
#include "link/link_ui.h"
#include "params/servo_link.h"
#include "sim/sim_adapter.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_servo.h"

namespace {

class QuietUi : public ServoUi, public FirmwareUi {
 public:
  explicit QuietUi(std::string path) : path_(std::move(path)) {}
  void AppendLine(const std::string& line) override { lastLine = line; }
  void ClearLog() override {}
  void ShowConnection(bool) override {}
  void SetIdentityLabel(IdentityLabel, const std::string&) override {}
  void SetPollTimer(bool) override {}
  void SelectPage(LinkState::Kind) override {}
  void SetDefaultEnabled(bool) override {}
  void ShowBlock(LinkState::Kind, const ParameterBlock&) override {}
  void PatchBlock(LinkState::Kind, ParameterBlock&) override {}
  void ReplaceLastLine(const std::string& line) override { lastLine = line; }
  void RepaintLog() override {}
  void LetWindowPaint() override {}
  bool ChooseFirmwareFile(std::string& path) override {
    path = path_;
    return true;
  }
  bool ConfirmModel(const std::string&) override { return true; }

  std::string lastLine;

 private:
  std::string path_;
};

void PrintReport(char direction, const Report& report) {
  std::printf("%c ", direction);
  for (const std::uint8_t byte : report) std::printf("%02x", byte);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_update_log FILE.sfw\n");
    return 2;
  }
  SimBus bus;
  SimAdapter& adapter = bus.AddAdapter();
  adapter.PlugServo(SimServo(3));
  SimBackend backend(bus);
  bus.Plug(adapter);

  LinkState link;
  ParameterBlock blockImage{};
  QuietUi ui(argv[1]);
  // As servoctl --sim: no pauses, the simulator answers at once.
  ServoLink servo(link, backend, {}, ui, blockImage, [](int) {});
  servo.jv1.Start();
  // As the window: the poll has found the servo before the update starts.
  servo.poll.tmr1Timer();
  adapter.ClearLog();

  TXAes xs1;
  FirmwareUpdate::Hooks hooks;
  hooks.readCommand = [&servo] { servo.commands.imgReadClick(); };
  hooks.deviceWatcher = &servo.jv1;
  FirmwareUpdate update(link, servo.io, xs1, ui, std::move(hooks));
  const ProcedureOutcome outcome = update.imgUPFClick();

  for (const RecordedReport& r : adapter.Log())
    PrintReport(r.direction == RecordedReport::Direction::ToDevice ? '>' : '<', r.bytes);
  std::printf("= %s\n", ui.lastLine.c_str());
  return outcome.Succeeded() ? 0 : 1;
}
