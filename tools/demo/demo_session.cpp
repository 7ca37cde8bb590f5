#include "demo_session.h"

#include <QTimer>

namespace {
constexpr int kPlugDelayMs = 300;
constexpr int kGap = 16;  // between the two windows
}  // namespace

DemoSession::DemoSession() : form(devices.ForWindow()), simulator(devices.bus, devices.adapter) {
  // The application ends with the last window that may end it: the program's.
  simulator.setAttribute(Qt::WA_QuitOnClose, false);
}

void DemoSession::Start() {
  form.show();
  simulator.move(form.x() + form.width() + kGap, form.y());
  simulator.show();
  QTimer::singleShot(kPlugDelayMs, &simulator, [this] { devices.bus.Plug(devices.adapter); });
}
