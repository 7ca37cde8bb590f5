#pragma once

// servoctl's side of the link: it keeps what the window would show (the
// log lines, the identity, the block handed to the editor) for the command
// to report, and patches blocks from a set of editor values.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/link_ui.h"

class TerminalUi : public ServoUi {
 public:
  std::vector<std::string> lines;
  std::map<IdentityLabel, std::string> labels;
  bool connected = false;
  bool defaultEnabled = true;
  std::optional<ParameterBlock> shown;
  // What Write's "patch from the editor" does; empty: leave the block.
  std::function<void(LinkState::Kind, ParameterBlock&)> patch;
  // Each log line as it comes, for --verbose.
  std::function<void(const std::string&)> echo;

  void AppendLine(const std::string& line) override {
    lines.push_back(line);
    if (echo) echo(line);
  }
  void ClearLog() override { lines.clear(); }
  void ShowConnection(bool c) override { connected = c; }
  void SetIdentityLabel(IdentityLabel label, const std::string& text) override {
    labels[label] = text;
  }
  void SetPollTimer(bool) override {}
  void SelectPage(LinkState::Kind) override {}
  void SetDefaultEnabled(bool enabled) override { defaultEnabled = enabled; }
  void ShowBlock(LinkState::Kind, const ParameterBlock& block) override { shown = block; }
  void PatchBlock(LinkState::Kind kind, ParameterBlock& block) override {
    if (patch) patch(kind, block);
  }

  std::string LastLine() const { return lines.empty() ? std::string() : lines.back(); }
};
