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
#include "typed_levels.h"
#include "params/editor/level_spin_box.h"
#include "params/level_conversions.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"

namespace {

using namespace block_offset;

TEST(TypedLevels, WriteSendsTheTextEachLevelEditShows) {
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

  for (const TypedLevel& c : kTypedLevels) {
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
