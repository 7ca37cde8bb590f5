#pragma once

// What a person at the bench does at a given moment of a simulated run, for
// tests that need it at exactly that moment: Ctrl-C (or a SIGTERM, as from
// kill or a shutdown) as a command is being sent, or the adapter pulled and
// put back (to power-cycle the servo) right after a command's exchange. Each
// happens once, at the first report of its command, on one adapter or on
// whichever sends it first; the signal goes to the whole process, as the
// terminal's does. And the pace of a real adapter and servo, which take a few
// milliseconds over each report.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/hid_device.h"

struct SimIntervention {
  enum class Kind { Interrupt, Terminate, Replug };
  Kind kind;
  std::uint8_t command;
  std::string path;  // empty: any adapter
};

struct SimPace {
  int reportMs = 0;  // each report's exchange takes this long
};

// inner must outlive it; replug(path) pulls that adapter out and puts it
// back quietly. Thread-safe where inner is.
std::unique_ptr<HidBackend> WithInterventions(HidBackend& inner,
                                              std::vector<SimIntervention> interventions,
                                              SimPace pace,
                                              std::function<void(const std::string&)> replug);
