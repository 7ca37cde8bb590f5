#pragma once

// How the link and the servo commands reach the user. The main window
// implements it with its controls, servoctl with a terminal, tests with a
// recorder. Every call is made on the UI thread.

#include <string>

#include "link/link_state.h"
#include "params/parameter_block.h"

// The identity labels: name, production date and firmware version, once on
// each editor page.
enum class IdentityLabel { Name3, Manufacture3, Firmware3, Name4, Manufacture4, Firmware4 };

class LinkUi {
 public:
  virtual ~LinkUi() = default;
  virtual void AppendLine(const std::string& line) = 0;
  virtual void ClearLog() = 0;
  virtual void ShowConnection(bool connected) = 0;
  virtual void SetIdentityLabel(IdentityLabel label, const std::string& text) = 0;
  virtual void SetPollTimer(bool running) = 0;
};

// What the poll and the Read, Write and Default commands add.
class ServoUi : public LinkUi {
 public:
  // Kind3: the kind-3 page; Kind4: the kind-4 page.
  virtual void SelectPage(LinkState::Kind kind) = 0;
  virtual void SetDefaultEnabled(bool enabled) = 0;
  // Show a servo's block in the editor of its kind (3 or 4).
  virtual void ShowBlock(LinkState::Kind kind, const ParameterBlock& block) = 0;
  // Write the editor's values of that kind into block; other bytes stay.
  virtual void PatchBlock(LinkState::Kind kind, ParameterBlock& block) = 0;
};
