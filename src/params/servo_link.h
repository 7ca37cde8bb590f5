#pragma once

// The adapter link and the servo commands put together, as every front end
// needs them: the transactions, the device controller, attach and detach,
// the poll and Read, Write and Default, sharing one link state. The window,
// servoctl, the tests and the benchmarks all assemble it the same way.

#include <memory>
#include <vector>

#include "link/adapter_attach.h"
#include "link/device_controller.h"
#include "link/link_state.h"
#include "link/link_ui.h"
#include "link/servo_poll.h"
#include "link/transactions.h"
#include "params/parameter_block.h"
#include "params/servo_commands.h"

class ServoLink {
 public:
  // link, backend, ui and blockImage must outlive the link. Arrivals and
  // unplugs go to attach; a front end may route them through handlers of
  // its own. Nothing is looked for until jv1.Start().
  ServoLink(LinkState& link, HidBackend& backend,
            std::vector<std::unique_ptr<DeviceChangeSource>> sources, ServoUi& ui,
            ParameterBlock& blockImage, Transactions::PauseFn pause = Transactions::SleepPause);
  // Gives a held adapter up without a word to it.
  ~ServoLink();
  ServoLink(const ServoLink&) = delete;
  ServoLink& operator=(const ServoLink&) = delete;

  Transactions io;
  DeviceController jv1;
  AdapterAttach attach;
  ServoPoll poll;
  ServoCommands commands;
};
