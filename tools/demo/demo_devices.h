#pragma once

// The demo's simulated adapter: one adapter with a kind-3 servo behind it,
// both plugged in, so that the program shows a servo at once. The bus is
// the demo's whole hardware; the main window finds it through the backend
// exactly as it finds a real adapter.

#include <memory>

#include "app/main_window.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"

struct DemoDevices {
  DemoDevices();
  // What the main window is given: the backend and a change source that
  // tells of plug and unplug through the event loop.
  TForm1::Devices ForWindow();

  SimBus bus;
  SimAdapter& adapter;
  SimBackend backend;
};
