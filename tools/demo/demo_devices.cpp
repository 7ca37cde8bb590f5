#include "demo_devices.h"

#include <QTimer>

#include "sim/sim_change_source.h"

DemoDevices::DemoDevices()
    : adapter(bus.AddAdapter()), backend(bus, SimDeviceOptions{.realTimeWaits = true}) {
  SimServo servo(3);
  servo.SetName("DEMO*S3");
  adapter.PlugServo(servo);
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
