// The window against an adapter that harms a seeded share of its answers:
// dropped, late, garbled or preceded by a stray report. Whatever it does, the
// window must not crash or hang, and every success it reports must be true
// of what the simulated servo now holds. A user who sees the adapter lost
// plugs it in again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <memory>
#include <random>

#include "app/file_dialog.h"
#include "app/form2.h"
#include "app/main_window.h"
#include "hex_lines.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"
#include "update_harness.h"

namespace {

class PickedFile : public FileDialog {
 public:
  using FileDialog::FileDialog;
  bool Execute(QWidget*) override {
    FileName = answer;
    return true;
  }
  QString answer;
};

class SaysYes : public TForm2 {
 public:
  using TForm2::TForm2;
  void ShowModal() override { btn1Click(); }
};

constexpr int kSteps = 250;

class ChaosSoak : public ::testing::TestWithParam<std::uint32_t> {
 protected:
  void SetUp() override {
    adapter = &bus.AddAdapter();
    adapter->PlugServo(SimServo(3));
    TForm1::Devices devices;
    devices.backend = &backend;
    devices.sources.push_back(std::make_unique<SimChangeSource>(
        bus, [](std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }));
    devices.pause = [](int) {};
    form = std::make_unique<TForm1>(std::move(devices));
    form->show();
    auto dialog = std::make_unique<PickedFile>(FileDialog::Mode::Open, form->dlgOpen1->Filter);
    open = dialog.get();
    form->dlgOpen1 = std::move(dialog);
    delete form->Form2;
    form->Form2 = new SaysYes(form.get());
    QCoreApplication::processEvents();
    adapter->Chaos().Start(GetParam());
    bus.Plug(*adapter);
    QCoreApplication::processEvents();
  }
  QString LastLine() const { return form->cxm1->toPlainText().split('\n').last(); }
  void Replug() {
    bus.Unplug(*adapter);
    QCoreApplication::processEvents();
    bus.Plug(*adapter);
    QCoreApplication::processEvents();
    form->servo->jv1.Rescan();  // the retry's next look, without waiting a second
  }

  SimBus bus;
  SimBackend backend{bus};
  SimAdapter* adapter = nullptr;
  std::unique_ptr<TForm1> form;
  PickedFile* open = nullptr;
  FirmwareFiles files;
};

TEST_P(ChaosSoak, EverySuccessTheWindowReportsIsTrue) {
  std::mt19937 pick(GetParam());
  SimServo& servo = adapter->Servo();
  int successes = 0;
  for (int step = 0; step < kSteps; ++step) {
    if (!form->link.AdapterReady) {
      Replug();
      continue;
    }
    // Only what this step says counts (Default refuses without a word).
    form->cxm1->clear();
    switch (pick() % 6) {
      case 0:
      case 1:
        form->tmr1Timer();
        break;
      case 2:
        form->imgReadClick();
        break;
      case 3: {
        form->rztrAngle->setValue(form->rztrAngle->minimum() +
                                  static_cast<int>(pick() % 50));
        form->img5Click();
        if (LastLine() == "Success write parameter!") {
          ++successes;
          EXPECT_EQ(servo.Block(), form->BlockImage) << "step " << step;
        }
        break;
      }
      case 4: {
        ParameterBlock changed = servo.Block();
        changed[block_offset::Angle1] ^= 0x5A;
        servo.SetBlock(changed);
        form->vgcrnrbtnCornerButton9Click();
        if (LastLine() == "Success to default!") {
          ++successes;
          EXPECT_EQ(servo.Block(), servo.FactoryBlock()) << "step " << step;
        }
        break;
      }
      case 5: {
        // Other bytes each time, so that an earlier update cannot pass for
        // this one.
        const auto first = static_cast<std::uint8_t>(step);
        open->answer = QString::fromStdString(files.Packed(
            Joined({"@3301SIM K3", "$0000", HexLine(0x10, Bytes(16, first)),
                    HexLine(0x20, Bytes(16, first + 16)), ":00000001FF"})));
        form->imgUPFClick();
        if (LastLine() == "Success Update!") {
          ++successes;
          const auto& flash = servo.BootLoader().Flash();
          for (int i = 0; i < 32; ++i)
            EXPECT_EQ(flash[0x10 + i], static_cast<std::uint8_t>(first + i)) << "step " << step;
        }
        break;
      }
    }
    QCoreApplication::processEvents();
  }
  // Chaos that let nothing through would prove nothing.
  EXPECT_GT(successes, 10);
  const auto& counts = adapter->Chaos().Counts();
  for (int harm = 1; harm < SimChaos::kHarms; ++harm) EXPECT_GT(counts[harm], 0) << harm;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ChaosSoak, ::testing::Values(1u, 2u, 3u, 20261213u));

}  // namespace
