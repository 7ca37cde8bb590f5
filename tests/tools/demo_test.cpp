// The demo as the README walks a new user through it: its own simulated
// adapter and servo, the firmware update from the sample file the build
// packs, and its end when the program's window closes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "../app/scripted_dialog.h"
#include "demo_session.h"

namespace {

constexpr int kWaitMs = 10000;

QStringList Memo(const DemoSession& demo) { return demo.form.cxm1->toPlainText().split('\n'); }

// Started as the demo starts, until the poll has found the servo.
bool StartAndFindServo(DemoSession& demo) {
  demo.Start();
  return QTest::qWaitFor([&] { return Memo(demo).contains("Servo plug-in!"); }, kWaitMs);
}

// The data bytes of the sample text's Intel HEX data records, by address.
std::vector<std::uint8_t> SampleImage(std::size_t size) {
  std::vector<std::uint8_t> image(size, 0xFF);
  QFile text(QStringLiteral(SAMPLE_FIRMWARE_TEXT));
  if (!text.open(QIODevice::ReadOnly)) return {};
  while (!text.atEnd()) {
    const QByteArray line = text.readLine().trimmed();
    if (!line.startsWith(':')) continue;
    const QByteArray bytes = QByteArray::fromHex(line.mid(1));
    if (bytes.size() < 5 || bytes[3] != 0) continue;
    const std::size_t address =
        static_cast<std::uint8_t>(bytes[1]) << 8 | static_cast<std::uint8_t>(bytes[2]);
    for (int i = 0; i < static_cast<std::uint8_t>(bytes[0]); ++i)
      if (address + i < size) image[address + i] = static_cast<std::uint8_t>(bytes[4 + i]);
  }
  return image;
}

TEST(Demo, TheReadmesFirmwareWalkThroughEndsInSuccess) {
  DemoSession demo;
  ASSERT_TRUE(StartAndFindServo(demo)) << Memo(demo).join('\n').toStdString();

  // The user presses UPF and picks the sample firmware.
  auto dialog =
      std::make_unique<ScriptedDialog>(FileDialog::Mode::Open, demo.form.dlgOpen1->Filter);
  dialog->answer = QStringLiteral(SAMPLE_SFW_PATH);
  const ScriptedDialog& chooser = *dialog;
  demo.form.dlgOpen1 = std::move(dialog);
  demo.form.vgcrnrbtnCornerButton5->click();

  EXPECT_EQ(chooser.shown, 1);
  EXPECT_EQ(Memo(demo).last().toStdString(), "Success Update!")
      << Memo(demo).join('\n').toStdString();
  // What the servo's memory now holds is the sample's program.
  const SimBootLoader::Memory& flash = demo.devices.adapter.Servo().BootLoader().Flash();
  const std::size_t size = 2048;
  const std::vector<std::uint8_t> expected = SampleImage(size);
  ASSERT_EQ(expected.size(), size);
  EXPECT_EQ(std::vector<std::uint8_t>(flash.begin(), flash.begin() + size), expected);
}

// The Simulator's quick replug: the program learns of it only from the
// next exchange that fails, counts the adapter as removed, and takes it
// again within a second (opening it anew); the servo is found again. The
// removal's line may be gone by then: the new attach starts the log afresh.
TEST(Demo, AQuickReplugIsSeenAndTheAdapterTakenAgain) {
  DemoSession demo;
  ASSERT_TRUE(StartAndFindServo(demo)) << Memo(demo).join('\n').toStdString();
  const int opens = demo.devices.adapter.OpenCount();
  ASSERT_TRUE(demo.simulator.replugQuickly->isEnabled());
  demo.simulator.replugQuickly->click();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return demo.devices.adapter.OpenCount() > opens && Memo(demo).last() == "Servo plug-in!";
      },
      kWaitMs))
      << Memo(demo).join('\n').toStdString();
  EXPECT_EQ(Memo(demo).first().toStdString(), "Info:USB Servo Programmer");
  EXPECT_TRUE(demo.form.link.AdapterReady);
  EXPECT_FALSE(demo.form.link.PollBusy);
}

TEST(Demo, ExitEndsTheDemoThoughTheSimulatorWindowIsOpen) {
  DemoSession demo;
  ASSERT_TRUE(StartAndFindServo(demo));
  ASSERT_TRUE(demo.simulator.isVisible());

  bool stuck = false;
  QTimer::singleShot(0, &demo.form, [&] { demo.form.vgcrnrbtnCornerButton6->click(); });
  // Only reached when the event loop goes on after Exit.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    stuck = true;
    QCoreApplication::exit(1);
  });
  watchdog.start(kWaitMs);
  QCoreApplication::exec();

  EXPECT_FALSE(stuck) << "the demo's event loop went on after Exit";
  EXPECT_FALSE(demo.form.isVisible());
}

}  // namespace
