#pragma once

// The Read, Write and Default commands: what the window's buttons and
// servoctl do to the servo behind the adapter. Each runs to its end, reports
// one outcome line for the user and returns the outcome for its caller, and
// refuses to start while the adapter is not ready or a poll exchange has
// failed.

#include "link/link_state.h"
#include "link/link_ui.h"
#include "link/outcome.h"
#include "link/transactions.h"
#include "params/parameter_block.h"

class ServoCommands {
 public:
  ServoCommands(LinkState& link, Transactions& io, ServoUi& ui, ParameterBlock& blockImage);

  // Done also for a kind-2 servo, which is identified and read but has no
  // editor and no line of its own.
  ProcedureOutcome imgReadClick();
  ProcedureOutcome img5Click();
  ProcedureOutcome vgcrnrbtnCornerButton9Click();

 private:
  void ResetIdentity();

  LinkState& link_;
  Transactions& io_;
  ServoUi& ui_;
  ParameterBlock& BlockImage;
};
