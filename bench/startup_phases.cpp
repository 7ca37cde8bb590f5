// Where the program's start-up goes, phase by phase, in one process: the
// application object (style, icon), the parts the window is made of (font,
// style sheet), the window itself, showing it, and its first paint once the
// X server has it exposed. Each phase prints its wall-clock time and the
// resident memory after it (VmRSS) and at its peak (VmHWM).
//
//   xvfb-run -a build/bin/bench_startup_phases
#include <QElapsedTimer>
#include <QFile>
#include <QIcon>
#include <QWindow>
#include <cstdio>
#include <functional>

#include "app/main_window.h"
#include "app/servo_application.h"
#include "app/ui_style.h"
#include "app/window_icon.h"
#include "app/window_style.h"

namespace {

double StatusMiB(const char* field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qstrlen(field)).trimmed().split(' ')[0].toDouble() / 1024;
  return 0;
}

QElapsedTimer total;

void Phase(const char* name, const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  std::printf("%-34s %7.1f ms   rss %5.1f MiB (heap and stacks %5.1f, files %5.1f)"
              "   peak %5.1f MiB   (at %6.1f ms)\n",
              name, timer.nsecsElapsed() / 1e6, StatusMiB("VmRSS:"), StatusMiB("RssAnon:"),
              StatusMiB("RssFile:") + StatusMiB("RssShmem:"), StatusMiB("VmHWM:"),
              total.nsecsElapsed() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
  total.start();
  Phase("process start to main", [] {});
  std::unique_ptr<ServoApplication> app;
  Phase("application (Fusion style, icon)",
        [&] { app = std::make_unique<ServoApplication>(argc, argv); });
  Phase("program icon again (cached?)", [] { ProgramIcon(); });
  Phase("window font", [] { UiFont(11, false); });
  Phase("style sheet text", [] { MainWindowStyleSheet(); });
  std::unique_ptr<TForm1> form;
  Phase("window (controls, device set-up)", [&] { form = std::make_unique<TForm1>(); });
  // show() polishes every control, creates the native window and sends the
  // map request, whose arrival stops bench_startup's clock. The first paint,
  // which decodes the pictures, comes with the exposure after it.
  Phase("show (polish, native window, map)", [&] { form->show(); });
  Phase("until exposed (first paint, pictures)", [&] {
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
      QApplication::processEvents();
  });
  Phase("first events (adapter scan)", [] { QApplication::processEvents(); });
  std::unique_ptr<TForm1> second;
  Phase("a second window (warm caches)", [&] { second = std::make_unique<TForm1>(); });
  return 0;
}
