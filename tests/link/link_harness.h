#pragma once

// The link on a simulated bus, with a recorder in place of the window: what
// the tests assert on is what a user would have been shown.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/device_controller.h"
#include "link/transactions.h"
#include "params/servo_link.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"

class RecordingUi : public ServoUi {
 public:
  std::vector<std::string> memo;
  bool connected = false;
  bool connectionShown = false;
  bool timer = false;
  std::map<IdentityLabel, std::string> labels;
  std::vector<IdentityLabel> labelOrder;  // every label set, in order
  LinkState::Kind page = LinkState::Kind::Kind3;
  int pageSelections = 0;
  bool defaultEnabled = true;
  std::vector<std::pair<LinkState::Kind, ParameterBlock>> shown;
  // What PatchBlock writes into the block: a few editor-owned bytes.
  std::map<std::size_t, std::uint8_t> editor;

  void AppendLine(const std::string& line) override { memo.push_back(line); }
  void ClearLog() override { memo.clear(); }
  void ShowConnection(bool c) override {
    connected = c;
    connectionShown = true;
  }
  void SetIdentityLabel(IdentityLabel label, const std::string& text) override {
    labels[label] = text;
    labelOrder.push_back(label);
  }
  void SetPollTimer(bool running) override { timer = running; }
  void SelectPage(LinkState::Kind kind) override {
    page = kind;
    ++pageSelections;
  }
  void SetDefaultEnabled(bool enabled) override { defaultEnabled = enabled; }
  void ShowBlock(LinkState::Kind kind, const ParameterBlock& block) override {
    shown.emplace_back(kind, block);
  }
  void PatchBlock(LinkState::Kind, ParameterBlock& block) override {
    for (const auto& [offset, value] : editor) block[offset] = value;
  }
};

class LinkHarness {
 public:
  LinkHarness() {
    jv1.Start();
    adapter = &bus.AddAdapter();
  }

  // Plugs the adapter in; the controller hears of it and attaches it.
  void PlugAdapter() { bus.Plug(*adapter); }
  void UnplugAdapter() { bus.Unplug(*adapter); }
  // A ready adapter with a servo of this kind behind it, found by one tick.
  void ReadyWithServo(int kind) {
    adapter->PlugServo(SimServo(kind));
    PlugAdapter();
    poll.tmr1Timer();
    adapter->ClearLog();
    pauses.clear();
  }
  std::vector<Report> Sent() const { return adapter->Received(); }
  std::vector<int> SentCommands() const {
    std::vector<int> codes;
    for (const Report& r : adapter->Received()) codes.push_back(r[1]);
    return codes;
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

 private:
  static std::vector<std::unique_ptr<DeviceChangeSource>> Sources(SimBus& bus) {
    std::vector<std::unique_ptr<DeviceChangeSource>> sources;
    sources.push_back(std::make_unique<SimChangeSource>(bus));
    return sources;
  }
};
