#pragma once

// The demo as a person meets it: the program's window on the simulated
// adapter, and the "Simulator" window beside it. Closing the program's
// window ends the demo; the Simulator window only serves it.

#include "app/main_window.h"
#include "demo_devices.h"
#include "sim/ui/simulator_window.h"

struct DemoSession {
  DemoSession();
  // Shows both windows side by side; the adapter is plugged in a moment
  // later, once the event loop runs, as a person would plug it.
  void Start();

  DemoDevices devices;
  TForm1 form;
  SimulatorWindow simulator;
};
