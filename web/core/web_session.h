#pragma once

// The page's one session on the core: the adapter link, the poll, Read,
// Write and Default, the firmware update, the editor's values of both kinds
// and settings files, on the real adapter through WebHID or on the simulator
// compiled in ("Try without an adapter"). It is the page's ServoUi and
// FirmwareUi: what the core tells the user goes to the page's callbacks
// (Module.servoUi), as the window's goes to its controls.
//
// Calls must come one at a time (the page's queue): a call may suspend the
// core while the browser answers, and ASYNCIFY cannot run two at once.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <emscripten/val.h>

#include "cipher/txaes.h"
#include "firmware/firmware_ui.h"
#include "firmware/firmware_update.h"
#include "js_transport.h"
#include "link/link_state.h"
#include "link/link_ui.h"
#include "params/editor_values.h"
#include "params/servo_link.h"
#include "params/value_input.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"

class WebSession : public ServoUi, public FirmwareUi {
 public:
  explicit WebSession(bool simulated);
  ~WebSession() override;

  // Looks for adapters once (also those granted before).
  void Start();
  // One tick of the 300 ms poll, while the core asks for it.
  void PollTick();
  // WebHID's connect or disconnect, or a device just granted.
  void DevicesChanged();
  // Once a second: adapters that could not be opened are tried again.
  void RetryTick();

  // Outcomes as the core names them ("done", "failed at write-parameters").
  std::string Read();
  std::string Write();
  std::string Default();
  // The firmware update from the file the user picked: its bytes, or a
  // promise of them (null when the file could not be read), awaited only
  // when the update asks for the file, after the boot loader's query.
  std::string UpdateFirmware(emscripten::val bytes, const std::string& name);

  // The editor's fields of a kind as JSON: key, name, text, value, unit,
  // inUse, and the control's range or choices.
  std::string Fields(int kind) const;
  // Sets one value as the editor would; empty on success, else why not.
  // The other values follow as on the window (the angle with the mode).
  std::string SetBool(int kind, const std::string& key, bool value);
  std::string SetNumber(int kind, const std::string& key, double value);
  std::string SetWord(int kind, const std::string& key, const std::string& value);

  // Settings files: Open loads up to 95 bytes into the block image and
  // shows it on the page of the servo's kind; Save gives the block image
  // patched with the editor's values, and keeps it.
  void OpenSettings(const std::string& bytes);
  std::vector<std::uint8_t> SaveSettings();

  int ServoKind() const { return KindNumber(link_.ServoKind); }
  bool Simulated() const { return sim_ != nullptr; }
  // The simulated world, for the page's demo controls.
  void SimSetServoKind(int kind);
  void SimPlugAdapter(bool plugged);
  void SimPlugServo(bool plugged);

  // ServoUi
  void AppendLine(const std::string& line) override;
  void ClearLog() override;
  void ShowConnection(bool connected) override;
  void SetIdentityLabel(IdentityLabel label, const std::string& text) override;
  void SetPollTimer(bool running) override;
  void SelectPage(LinkState::Kind kind) override;
  void SetDefaultEnabled(bool enabled) override;
  void ShowBlock(LinkState::Kind kind, const ParameterBlock& block) override;
  void PatchBlock(LinkState::Kind kind, ParameterBlock& block) override;
  // FirmwareUi
  void ReplaceLastLine(const std::string& line) override;
  void RepaintLog() override {}
  void LetWindowPaint() override;
  bool ChooseFirmwareFile(std::string& path) override;
  bool ConfirmModel(const std::string& question) override;

 private:
  struct Sim {
    SimBus bus;
    SimAdapter* adapter = nullptr;
    std::unique_ptr<SimBackend> backend;
  };

  // Runs what the device controller deferred until the handler returned.
  void RunPosted();
  // A command's outcome as its text, once what it deferred has run.
  std::string Finished(const ProcedureOutcome& outcome);
  // One value set on the editor of the kind, all or nothing.
  std::string Set(int kind, const SettingChange& change);
  void EditorChanged(int kind);

  LinkState link_;
  ParameterBlock blockImage_{};
  Kind3Values editor3_{};
  Kind4Values editor4_{};
  std::unique_ptr<Sim> sim_;
  std::unique_ptr<JsBackend> jsBackend_;
  JsChangeSource* changes_ = nullptr;
  JsChangeSource* retry_ = nullptr;
  std::deque<std::function<void()>> posted_;
  std::unique_ptr<ServoLink> servo_;
  TXAes xs1_;
  std::unique_ptr<FirmwareUpdate> update_;
  std::string firmwarePath_;
  emscripten::val firmwareBytes_ = emscripten::val::undefined();
};
