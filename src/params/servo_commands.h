#pragma once

// The Read, Write and Default commands: what the window's buttons and
// servoctl do to the servo behind the adapter. Each runs to its end, reports
// one outcome line, and refuses to start while the adapter is not ready or a
// poll exchange has failed.

#include "link/link_state.h"
#include "link/link_ui.h"
#include "link/transactions.h"
#include "params/parameter_block.h"

class ServoCommands {
 public:
  ServoCommands(LinkState& link, Transactions& io, ServoUi& ui, ParameterBlock& blockImage);

  void imgReadClick();
  void img5Click();
  void vgcrnrbtnCornerButton9Click();

 private:
  void ResetIdentity();

  LinkState& link_;
  Transactions& io_;
  ServoUi& ui_;
  ParameterBlock& BlockImage;
};
