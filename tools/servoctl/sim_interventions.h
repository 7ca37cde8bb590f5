#pragma once

// What a person at the bench does at a given moment of a simulated run, for
// tests that need it at exactly that moment: Ctrl-C (or a SIGTERM, as from
// kill or a shutdown) as a command is being sent, or the adapter pulled and put back (to power-cycle the servo) right
// after a command's exchange. Each happens once, at the first report of its
// command, through a backend in front of the simulator's.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "link/hid_device.h"

struct SimInterventions {
  std::optional<std::uint8_t> interruptAt;  // SIGINT as this command goes out
  std::optional<std::uint8_t> terminateAt;  // SIGTERM as this command goes out
  std::optional<std::uint8_t> replugAfter;  // replug before the next report
  bool Any() const { return interruptAt || terminateAt || replugAfter; }
};

// inner must outlive it; replug pulls the adapter and puts it back quietly.
std::unique_ptr<HidBackend> WithInterventions(HidBackend& inner, const SimInterventions& plan,
                                              std::function<void()> replug);
