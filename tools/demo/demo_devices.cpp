#include "demo_devices.h"

#include <QTimer>

#include "sim/sim_change_source.h"

DemoDevices::DemoDevices()
    : adapter(bus.AddAdapter()), backend(bus, SimDeviceOptions{.realTimeWaits = true}) {
  // The simulator's kind-3 servo as it leaves the factory: named "SIM K3",
  // the model the sample firmware is made for, so that the demo's firmware
  // update goes through.
  adapter.PlugServo(SimServo(3));
}

TForm1::Devices DemoDevices::ForWindow() {
  TForm1::Devices devices;
  devices.backend = &backend;
  // Deferred, so that a plug or unplug never lands in the middle of an
  // exchange the window is running.
  devices.sources.push_back(std::make_unique<SimChangeSource>(
      bus, [](std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }));
  return devices;
}
