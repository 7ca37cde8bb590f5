// Renders the program's windows into DIR, for the README and the manual:
//   main-window.png          the window as it looks after start
//   demo-adapter.png         the demo's simulated adapter plugged in
//   demo-servo.png           its kind-3 servo found and shown (the main page)
//   kind4-servo.png          a kind-4 servo on its own editor page
//   demo-with-simulator.png  the demo as it starts: the window and the Simulator
//   model-question.png       the firmware update asking about a model it
//                            cannot check, over the window
// The update's question uses the sample firmware the build packs next to
// this program (sample-sim-k3.sfw).
// Usage: window-screenshot DIR
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/file_dialog.h"
#include "app/form2.h"
#include "app/main_window.h"
#include "app/servo_application.h"
#include "demo_devices.h"
#include "demo_session.h"

namespace {

constexpr int kWaitMs = 5000;
constexpr int kGap = 16;                   // between windows shown side by side
const QColor kBackdrop(0x30, 0x33, 0x3b);  // a desktop behind them

// 256 colours by median cut over a 15-bit histogram: the window's flat
// artwork and gentle gradients keep their look, and the pictures committed
// for the documentation stay small.
QImage InPalette(const QImage& source) {
  const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
  auto bin = [](QRgb c) { return (qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 | (qBlue(c) >> 3); };
  std::vector<int> count(1 << 15, 0);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) ++count[bin(rgb.pixel(x, y))];
  std::vector<int> bins;
  for (int b = 0; b < (1 << 15); ++b)
    if (count[b] > 0) bins.push_back(b);
  auto channel = [](int b, int c) { return (b >> (10 - 5 * c)) & 31; };
  // Boxes of bins, split at the pixel median of their widest channel.
  std::vector<std::vector<int>> boxes{bins};
  while (boxes.size() < 256) {
    int widest = -1, widestChannel = 0, widestRange = 0;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
      if (boxes[i].size() < 2) continue;
      for (int c = 0; c < 3; ++c) {
        int low = 31, high = 0;
        for (int b : boxes[i])
          low = std::min(low, channel(b, c)), high = std::max(high, channel(b, c));
        if (high - low > widestRange) widest = i, widestChannel = c, widestRange = high - low;
      }
    }
    if (widest < 0) break;
    std::vector<int> box = std::move(boxes[widest]);
    std::sort(box.begin(), box.end(),
              [&](int a, int b) { return channel(a, widestChannel) < channel(b, widestChannel); });
    long long total = 0, half = 0;
    for (int b : box) total += count[b];
    std::size_t cut = 1;
    for (; cut < box.size(); ++cut) {
      half += count[box[cut - 1]];
      if (2 * half >= total) break;
    }
    cut = std::min(cut, box.size() - 1);  // both halves keep a bin
    boxes[widest].assign(box.begin(), box.begin() + static_cast<std::ptrdiff_t>(cut));
    boxes.emplace_back(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
  }
  // Each box's colour is the pixel-weighted mean of its bins.
  QList<QRgb> palette;
  std::vector<int> index(1 << 15, 0);
  for (const std::vector<int>& box : boxes) {
    long long r = 0, g = 0, b = 0, n = 0;
    for (int bin : box) {
      r += count[bin] * (channel(bin, 0) * 8 + 4);
      g += count[bin] * (channel(bin, 1) * 8 + 4);
      b += count[bin] * (channel(bin, 2) * 8 + 4);
      n += count[bin];
      index[bin] = static_cast<int>(palette.size());
    }
    palette.push_back(
        qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)));
  }
  QImage out(rgb.size(), QImage::Format_Indexed8);
  out.setColorTable(palette);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x)
      out.setPixel(x, y, static_cast<uint>(index[bin(rgb.pixel(x, y))]));
  return out;
}

bool Save(const QPixmap& picture, const QDir& dir, const char* name) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  if (!InPalette(picture.toImage()).save(path, "PNG", 0)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

bool Save(QWidget& window, const QDir& dir, const char* name) {
  QCoreApplication::processEvents();
  return Save(window.grab(), dir, name);
}

// Runs the event loop until done() or the time is up, as the demo runs.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > kWaitMs) return false;
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  return true;
}

bool MemoHas(const TForm1& form, const char* line) {
  return form.cxm1->toPlainText().split('\n').contains(QString::fromLatin1(line));
}

// Stands in for the user at the open dialog: picks one file.
class ChosenFile : public FileDialog {
 public:
  ChosenFile(const FileDialog& original, QString path)
      : FileDialog(Mode::Open, original.Filter), path_(std::move(path)) {}
  bool Execute(QWidget*) override {
    FileName = path_;
    return true;
  }

 private:
  QString path_;
};

// The window after start, and the demo's adapter and servo as they arrive.
bool ShootStartAndDemo(const QDir& dir) {
  {
    TForm1 form;
    form.show();
    if (!Save(form, dir, "main-window.png")) return false;
  }
  DemoDevices devices;
  TForm1 demo(devices.ForWindow());
  demo.show();
  QCoreApplication::processEvents();
  devices.adapter.UnplugServo();
  devices.bus.Plug(devices.adapter);
  QCoreApplication::processEvents();  // the plug-in is told through the loop
  if (!Save(demo, dir, "demo-adapter.png")) return false;
  devices.adapter.PlugServo();
  demo.tmr1Timer();
  return Save(demo, dir, "demo-servo.png");
}

bool ShootKind4(const QDir& dir) {
  DemoDevices devices;
  devices.adapter.PlugServo(SimServo(4));
  TForm1 form(devices.ForWindow());
  form.show();
  QCoreApplication::processEvents();
  devices.bus.Plug(devices.adapter);
  QCoreApplication::processEvents();
  form.tmr1Timer();
  return Save(form, dir, "kind4-servo.png");
}

// Both of the demo's windows as they stand side by side on a desktop.
bool ShootDemoWithSimulator(const QDir& dir) {
  DemoSession demo;
  demo.Start();
  if (!WaitFor([&] { return MemoHas(demo.form, "Servo plug-in!"); })) {
    std::fprintf(stderr, "the demo's servo was not found\n");
    return false;
  }
  const QPixmap left = demo.form.grab();
  const QPixmap right = demo.simulator.grab();
  QPixmap sheet(left.width() + kGap + right.width(), std::max(left.height(), right.height()));
  sheet.fill(kBackdrop);
  QPainter painter(&sheet);
  painter.drawPixmap(0, 0, left);
  painter.drawPixmap(left.width() + kGap, 0, right);
  painter.end();
  return Save(sheet, dir, "demo-with-simulator.png");
}

// A servo the poll does not identify (kind 2, no name): the update cannot
// check the firmware's model and asks. The dialog is grabbed while it waits
// for its answer, drawn where it stands over the window, and answered No.
bool ShootModelQuestion(const QDir& dir) {
  const QString sample =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sample-sim-k3.sfw"));
  if (!QFileInfo::exists(sample)) {
    std::fprintf(stderr, "no sample firmware at %s\n", qPrintable(sample));
    return false;
  }
  DemoDevices devices;
  devices.adapter.PlugServo(SimServo(2));
  TForm1 form(devices.ForWindow());
  form.show();
  QCoreApplication::processEvents();
  devices.bus.Plug(devices.adapter);
  QCoreApplication::processEvents();
  form.dlgOpen1 = std::make_unique<ChosenFile>(*form.dlgOpen1, sample);

  QPixmap sheet;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!form.Form2->isVisible()) return;
    watch.stop();
    QCoreApplication::processEvents();
    sheet = form.grab();
    QPainter painter(&sheet);
    painter.drawPixmap(form.Form2->pos() - form.pos(), form.Form2->grab());
    painter.end();
    form.Form2->btn2->click();
  });
  watch.start(10);
  form.vgcrnrbtnCornerButton5->click();
  watch.stop();
  if (sheet.isNull()) {
    std::fprintf(stderr, "the update did not ask about the model: %s\n",
                 qPrintable(form.cxm1->toPlainText()));
    return false;
  }
  return Save(sheet, dir, "model-question.png");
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
  for (bool (*shoot)(const QDir&) :
       {ShootStartAndDemo, ShootKind4, ShootDemoWithSimulator, ShootModelQuestion}) {
    if (!shoot(dir)) return 1;
  }
  return 0;
}
