#pragma once

// The firmware update on a simulated adapter and servo, with a recorder in
// place of the window: the tests assert on what the user would have seen
// and on what crossed the wire.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cipher/txaes.h"
#include "cipher/utf8_path.h"
#include "firmware/firmware_key.h"
#include "firmware/firmware_ui.h"
#include "firmware/firmware_update.h"
#include "link/device_controller.h"
#include "link/link_ui.h"
#include "link/transactions.h"
#include "params/servo_link.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"

// One memo for the link, the Read command and the update, as in the window.
class RecordingUi : public ServoUi, public FirmwareUi {
 public:
  std::vector<std::string> memo;
  std::vector<std::string> replacements;  // every ReplaceLastLine, in order
  int repaints = 0;
  int paints = 0;  // LetWindowPaint calls
  bool timer = false;
  // The file the user picks; nullopt cancels the dialog.
  std::optional<std::string> file;
  int fileDialogs = 0;
  bool confirm = false;
  std::vector<std::string> questions;
  // Runs while a dialog is open, as the window's nested event loop would
  // handle device events; the timer's state when each dialog closes and at
  // every paint between records.
  std::function<void()> whileDialogOpen;
  std::vector<bool> timerAfterDialog;
  std::vector<bool> timerAtPaint;

  void AppendLine(const std::string& line) override { memo.push_back(line); }
  void ReplaceLastLine(const std::string& line) override {
    if (!memo.empty()) memo.pop_back();
    memo.push_back(line);
    replacements.push_back(line);
  }
  void RepaintLog() override { ++repaints; }
  void LetWindowPaint() override {
    ++paints;
    timerAtPaint.push_back(timer);
  }
  void SetPollTimer(bool running) override { timer = running; }
  bool ChooseFirmwareFile(std::string& path) override {
    ++fileDialogs;
    DialogOpen();
    if (!file) return false;
    path = *file;
    return true;
  }
  bool ConfirmModel(const std::string& question) override {
    questions.push_back(question);
    DialogOpen();
    return confirm;
  }
  void DialogOpen() {
    if (whileDialogOpen) whileDialogOpen();
    timerAfterDialog.push_back(timer);
  }

  void ClearLog() override { memo.clear(); }
  void ShowConnection(bool) override {}
  void SetIdentityLabel(IdentityLabel, const std::string&) override {}
  void SelectPage(LinkState::Kind) override {}
  void SetDefaultEnabled(bool) override {}
  void ShowBlock(LinkState::Kind, const ParameterBlock&) override {}
  void PatchBlock(LinkState::Kind, ParameterBlock&) override {}
};

// Writes firmware text into a container made with the firmware key, in a
// folder of the test's own.
class FirmwareFiles {
 public:
  FirmwareFiles() {
    folder_ = std::filesystem::temp_directory_path() /
              ("fw-test-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder_);
  }
  ~FirmwareFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string Plain(const std::string& text, const std::string& name = "firmware.txt") {
    const auto path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::string Packed(const std::string& text, const std::string& name = "firmware.sfw") {
    const std::string plain = Plain(text, name + ".txt");
    const std::string packed = (folder_ / name).string();
    TXAes cipher;
    const auto key = FirmwareKey();
    if (!cipher.AESEncFile(plain.c_str(), packed.c_str(), key.data())) return {};
    return packed;
  }
  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// Points the temporary folder somewhere else while it lives.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const std::filesystem::path& folder) {
    old_ = Get();
    Set(Utf8Name(folder));
  }
  ~ScopedTempFolder() {
    if (old_)
      Set(*old_);
    else
      Unset();
  }
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

 private:
#if defined(_WIN32)
  // GetTempPath looks at TMP first. The wide calls keep a folder name in any
  // script; the values here are UTF-8.
  static std::optional<std::string> Get() {
    const wchar_t* value = _wgetenv(L"TMP");
    if (value == nullptr) return std::nullopt;
    return Utf8Name(std::filesystem::path(value));
  }
  static void Set(const std::string& value) { _wputenv_s(L"TMP", Utf8Path(value).c_str()); }
  static void Unset() { _wputenv_s(L"TMP", L""); }
#else
  static std::optional<std::string> Get() {
    const char* value = std::getenv("TMPDIR");
    if (value == nullptr) return std::nullopt;
    return value;
  }
  static void Set(const std::string& value) { setenv("TMPDIR", value.c_str(), 1); }
  static void Unset() { unsetenv("TMPDIR"); }
#endif
  std::optional<std::string> old_;
};

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class UpdateHarness {
 public:
  UpdateHarness() {
    jv1.Start();
    adapter = &bus.AddAdapter();
  }

  // A ready adapter with a kind-3 servo ("SIM K3"), found by one poll tick;
  // the memo and the adapter's log start empty.
  void Ready(const std::string& product = SimAdapter::kDefaultProduct) {
    adapter->SetProduct(product);
    adapter->PlugServo(SimServo(3));
    bus.Plug(*adapter);
    poll.tmr1Timer();
    Settle();
  }
  // Forgets what has happened so far.
  void Settle() {
    adapter->ClearLog();
    ui.memo.clear();
    ui.replacements.clear();
    pauses.clear();
  }

  SimBootLoader& BootLoader() { return adapter->Servo().BootLoader(); }
  std::vector<int> SentCommands() const {
    std::vector<int> codes;
    for (const Report& r : adapter->Received()) codes.push_back(r[1]);
    return codes;
  }
  int CountSent(int code) const {
    int n = 0;
    for (const int c : SentCommands()) n += c == code;
    return n;
  }

  SimBus bus;
  SimBackend backend{bus};
  SimAdapter* adapter = nullptr;
  LinkState link;
  RecordingUi ui;
  ParameterBlock BlockImage{};
  std::vector<int> pauses;
  ServoLink servo{link, backend, Sources(bus), ui, BlockImage,
                  [this](int ms) { pauses.push_back(ms); }};
  Transactions& io = servo.io;
  DeviceController& jv1 = servo.jv1;
  AdapterAttach& attach = servo.attach;
  ServoPoll& poll = servo.poll;
  ServoCommands& commands = servo.commands;
  TXAes xs1;
  int randomCalls = 0;
  FirmwareUpdate update{
      link, io, xs1, ui,
      FirmwareUpdate::Hooks{
          [this] { commands.imgReadClick(); }, &jv1,
          [this] { return static_cast<std::uint8_t>((randomCalls++ * 37) % 255); }}};

 private:
  static std::vector<std::unique_ptr<DeviceChangeSource>> Sources(SimBus& bus) {
    std::vector<std::unique_ptr<DeviceChangeSource>> sources;
    sources.push_back(std::make_unique<SimChangeSource>(bus));
    return sources;
  }
};
