// Write sends what a level edit shows, even when the user typed it without
// Enter and nothing took the focus from the edit before the click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"
#include "params/level_conversions.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"

namespace {

using namespace block_offset;

TEST(TypedLevels, WriteSendsTheTextEachLevelEditShows) {
  struct Case {
    const char* name;
    LevelSpinBox* TForm1::*edit;
    std::size_t offset;
    const char* typed;
    std::uint8_t byte;
  };
  const Case cases[] = {
      {"level 1 PWM, 34.9 over 100 %", &TForm1::edtL1PWM, L1Pwm, "34.9", 0x59},
      {"level 1 time", &TForm1::edtL1Time, L1Time, "2,5", timeByte(2.5)},
      {"level 2 PWM", &TForm1::edtL2PWM, L2Pwm, "45,5", pwmByte(45.5)},
      {"level 2 time", &TForm1::edtL2Time, L2Time, "7.1", timeByte(7.1)},
      {"level 3 PWM", &TForm1::edtL3PWM, L3Pwm, "88.8", pwmByte(88.8)},
      {"level 3 time", &TForm1::edtL3Time, L3Time, "0,3", timeByte(0.3)},
  };
  SimBus bus;
  SimBackend backend(bus);
  SimAdapter& adapter = bus.AddAdapter();
  TForm1::Devices devices;
  devices.backend = &backend;
  devices.sources.push_back(std::make_unique<SimChangeSource>(bus));
  TForm1 form(std::move(devices));
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QCoreApplication::processEvents();  // the controller starts once the loop runs
  SimServo servo(3);
  adapter.PlugServo(servo);
  bus.Plug(adapter);
  form.tmr1Timer();
  ASSERT_EQ(form.cxm1->toPlainText().split('\n').last(), "Servo plug-in!");
  form.ckOLpro->setChecked(true);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelSpinBox* edit = form.*c.edit;
    edit->setExactValue(100);
    edit->setFocus();
    edit->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    form.vgcrnrbtnCornerButton2->click();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(form.cxm1->toPlainText().split('\n').last(), "Success write parameter!");
    EXPECT_EQ(adapter.Servo().Block()[c.offset], c.byte);
  }
}

}  // namespace
