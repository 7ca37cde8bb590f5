#pragma once

// The 300 ms servo poll: asks the adapter which servo is behind it, selects
// the editor page for its kind, and announces a newly found servo with its
// identity and settings.

#include "link/link_state.h"
#include "link/link_ui.h"
#include "link/transactions.h"

class ServoPoll {
 public:
  ServoPoll(LinkState& link, Transactions& io, ServoUi& ui);

  // One tick of the poll timer.
  void tmr1Timer();

 private:
  void Announce(LinkState::Kind kind, const Report& answer);

  LinkState& link_;
  Transactions& io_;
  ServoUi& ui_;
};
