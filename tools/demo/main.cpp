// servo-programmer-demo: the program on a simulated adapter, with a
// "Simulator" window beside it in which the adapter and the servo are
// plugged and unplugged and the servo chosen.
#include <QTimer>
#include <exception>

#include "app/main_window.h"
#include "app/servo_application.h"
#include "demo_devices.h"
#include "sim/ui/simulator_window.h"

int main(int argc, char** argv) {
  ServoApplication app(argc, argv);
  try {
    DemoDevices devices;
    TForm1 form(devices.ForWindow());
    form.show();
    SimulatorWindow simulator(devices.bus, devices.adapter);
    simulator.move(form.x() + form.width() + 16, form.y());
    simulator.show();
    // Plugged in once the program runs, as a person would do it.
    QTimer::singleShot(300, &simulator, [&] { devices.bus.Plug(devices.adapter); });
    app.exec();
  } catch (const std::exception& error) {
    ServoApplication::ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ServoApplication::ShowException(QString());
  }
  return 0;
}
