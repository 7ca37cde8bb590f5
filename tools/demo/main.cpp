// servo-programmer-demo: the program on a simulated adapter, with a
// "Simulator" window beside it in which the adapter and the servo are
// plugged and unplugged and the servo chosen.
#include <exception>

#include "app/servo_application.h"
#include "demo_session.h"

int main(int argc, char** argv) {
  ServoApplication app(argc, argv);
  try {
    DemoSession demo;
    demo.Start();
    app.exec();
  } catch (const std::exception& error) {
    ServoApplication::ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ServoApplication::ShowException(QString());
  }
  return 0;
}
