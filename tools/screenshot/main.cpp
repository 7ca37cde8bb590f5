// Renders the main window into DIR: main-window.png as it looks after start,
// demo-adapter.png once the demo's simulated adapter is plugged in, and
// demo-servo.png once the poll has found the demo's kind-3 servo.
// Usage: window-screenshot DIR
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "app/main_window.h"
#include "app/servo_application.h"
#include "demo_devices.h"

namespace {
bool Save(QWidget& window, const QDir& dir, const char* name) {
  QCoreApplication::processEvents();
  const QString path = dir.filePath(QString::fromLatin1(name));
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-screenshot DIR\n");
    return 2;
  }
  ServoApplication app(argc, argv);
  const QString dirName = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dirName)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  const QDir dir(dirName);
  {
    TForm1 form;
    form.show();
    if (!Save(form, dir, "main-window.png")) return 1;
  }
  DemoDevices devices;
  TForm1 demo(devices.ForWindow());
  demo.show();
  QCoreApplication::processEvents();
  devices.adapter.UnplugServo();
  devices.bus.Plug(devices.adapter);
  QCoreApplication::processEvents();  // the plug-in is told through the loop
  if (!Save(demo, dir, "demo-adapter.png")) return 1;
  devices.adapter.PlugServo();
  demo.tmr1Timer();
  if (!Save(demo, dir, "demo-servo.png")) return 1;
  return 0;
}
