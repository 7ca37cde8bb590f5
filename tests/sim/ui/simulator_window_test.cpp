// The Simulator window acts on the simulator it was given.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include "sim/sim_backend.h"
#include "sim/sim_change_source.h"
#include "sim/ui/simulator_window.h"

namespace {

// One application object for the whole run, gone before the program exits:
// destroyed among the static objects, it would outlive parts of Qt.
class QtApplication : public ::testing::Environment {
 public:
  // The platform must be set before the application object is made, because Qt reads it then.
  void SetUp() override {
    // CTest sets the platform for the runs; a run by hand gets it here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps argc and argv by reference, so they are members that live as long as it
    // does.
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  // The application is destroyed here, at the end of the run, before static destruction begins.
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  // Twelve letters and the terminating zero.
  char name_[13] = "sim_ui_tests";
  // argv ends with a null pointer, as the argv passed to main does.
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// Registered during static initialisation; Google Test takes ownership of the environment and runs
// its SetUp before any test.
[[maybe_unused]] ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

class SimulatorWindowTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the bus and its adapter exist before the window
  // that takes them.
  SimulatorWindowTest() : adapter(bus.AddAdapter()), window(bus, adapter) { window.show(); }

  SimBus bus;
  SimAdapter& adapter;
  SimulatorWindow window;
};

TEST_F(SimulatorWindowTest, ClickingPlugPlugsTheAdapterOnTheBusAndTellsTheProgram) {
  SimChangeSource source(bus);
  int notices = 0;
  // The change source passes each plug change on the bus to the callback.
  ASSERT_TRUE(source.Start([&] { ++notices; }));
  EXPECT_EQ(window.windowTitle(), "Simulator");
  ASSERT_FALSE(adapter.Plugged());

  QTest::mouseClick(window.plugAdapter, Qt::LeftButton);
  EXPECT_TRUE(adapter.Plugged());
  EXPECT_EQ(bus.PluggedDevices().size(), 1u);
  // One click on plug produced exactly one notice.
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(window.plugAdapter->text(), "Unplug adapter");

  QTest::mouseClick(window.plugAdapter, Qt::LeftButton);
  EXPECT_FALSE(adapter.Plugged());
  EXPECT_EQ(notices, 2);
  // The button's text follows the adapter's state.
  EXPECT_EQ(window.plugAdapter->text(), "Plug in adapter");
}

TEST_F(SimulatorWindowTest, AQuickReplugKillsTheOpenDeviceAndTellsNobody) {
  SimChangeSource source(bus);
  int notices = 0;
  ASSERT_TRUE(source.Start([&] { ++notices; }));
  // The quick replug starts disabled while the adapter is out; the test then plugs the adapter and
  // opens a device before it expects the button enabled.
  EXPECT_FALSE(window.replugQuickly->isEnabled());
  bus.Plug(adapter);
  SimBackend backend(bus);
  OpenResult opened = backend.Open(adapter.Path());
  ASSERT_TRUE(opened.device);
  ASSERT_TRUE(window.replugQuickly->isEnabled());

  QTest::mouseClick(window.replugQuickly, Qt::LeftButton);
  EXPECT_EQ(notices, 1);  // only the plug-in before
  EXPECT_TRUE(adapter.Plugged());
  // The device opened before the click is dead, and writes on it fail.
  EXPECT_TRUE(opened.device->Lost());
  EXPECT_FALSE(opened.device->WriteReport(Report{}));
}

TEST_F(SimulatorWindowTest, FollowsPlugAndUnplugMadeElsewhere) {
  // The adapter is plugged on the bus directly, not through the window, yet the button and the
  // status line follow.
  bus.Plug(adapter);
  EXPECT_TRUE(window.plugAdapter->isChecked());
  EXPECT_TRUE(window.status->text().startsWith("Adapter plugged in"));
  bus.Unplug(adapter);
  EXPECT_FALSE(window.plugAdapter->isChecked());
}

TEST_F(SimulatorWindowTest, ShowsTheServoItWasGiven) {
  adapter.Servo().SetName("A*B");
  adapter.Servo().SetProduction({20, 4, 30});
  adapter.Servo().SetVersion({0x02, 0x01, 0x1F});
  // The servo was changed directly rather than through the window, so Refresh fills the fields
  // again.
  window.Refresh();
  // The stored '*' shows as a space, and the two-digit year 20 shows as 2020.
  EXPECT_EQ(window.servoName->text(), "A B");
  EXPECT_EQ(window.production->date(), QDate(2020, 4, 30));
  EXPECT_EQ(window.firmware[2]->value(), 0x1F);
  // The kind combo's item data is the kind itself, 3 for this adapter's servo.
  EXPECT_EQ(window.servoKind->currentData().toInt(), 3);
}

struct ControlCase {
  std::string name;
  friend std::ostream& operator<<(std::ostream& os, const ControlCase& c) { return os << c.name; }
  // act drives the window, and check looks at the adapter the window was given.
  std::function<void(SimulatorWindow&)> act;
  std::function<void(SimAdapter&)> check;
};

class SimulatorControlTest : public SimulatorWindowTest,
                             public ::testing::WithParamInterface<ControlCase> {};

TEST_P(SimulatorControlTest, ChangesTheSimulator) {
  GetParam().act(window);
  GetParam().check(adapter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimulatorControlTest,
    ::testing::Values(
        ControlCase{"PlugServo",
                    [](SimulatorWindow& w) { QTest::mouseClick(w.plugServo, Qt::LeftButton); },
                    [](SimAdapter& a) { EXPECT_TRUE(a.ServoPlugged()); }},
        ControlCase{"KindFour", [](SimulatorWindow& w) { w.servoKind->setCurrentIndex(2); },
                    [](SimAdapter& a) {
                      // Combo index 2 sets kind 4, seen both in Kind and in the type byte.
                      EXPECT_EQ(a.Servo().Kind(), 4);
                      EXPECT_EQ(a.Servo().TypeByte(), 4);
                    }},
        ControlCase{"NameWithSpaceStoredWithAsterisk",
                    [](SimulatorWindow& w) {
                      // The field is cleared first so the typed text replaces the shown name
                      // instead of adding to it.
                      w.servoName->clear();
                      QTest::keyClicks(w.servoName, "MY SERVO");
                    },
                    [](SimAdapter& a) { EXPECT_EQ(a.Servo().Name(), "MY*SERVO"); }},
        ControlCase{"ProductionDate",
                    [](SimulatorWindow& w) { w.production->setDate(QDate(2020, 5, 31)); },
                    [](SimAdapter& a) {
                      // The 2020 date is stored with year 20.
                      EXPECT_EQ(a.Servo().Production(), (SimServo::ProductionDate{20, 5, 31}));
                    }},
        ControlCase{"FirmwareVersion", [](SimulatorWindow& w) { w.firmware[1]->setValue(2); },
                    [](SimAdapter& a) { EXPECT_EQ(a.Servo().Version()[1], 2); }},
        ControlCase{"ModeZero", [](SimulatorWindow& w) { w.adapterMode->setCurrentIndex(0); },
                    [](SimAdapter& a) { EXPECT_EQ(a.Mode(), 0); }},
        ControlCase{"ProductWithVersion",
                    [](SimulatorWindow& w) { w.product->setCurrentIndex(1); },
                    [](SimAdapter& a) { EXPECT_EQ(a.Product(), "USB Servo Programmer V1.2"); }},
        ControlCase{"SilentOnAndOff",
                    [](SimulatorWindow& w) {
                      w.silentAdapter->setChecked(true);
                      // A late-answer fault armed while the adapter is silent must survive turning
                      // the silence off.
                      w.Adapter().Faults().AnswerLate(1);
                      w.silentAdapter->setChecked(false);
                    },
                    [](SimAdapter& a) {
                      // Unchecking lifts only the silence.
                      EXPECT_FALSE(a.Faults().SilencesEverything());
                      EXPECT_FALSE(a.Faults().Empty()) << "other faults stay armed";
                    }},
        ControlCase{"Silent", [](SimulatorWindow& w) { w.silentAdapter->setChecked(true); },
                    [](SimAdapter& a) { EXPECT_TRUE(a.Faults().SilencesEverything()); }},
        ControlCase{"RefuseOpen", [](SimulatorWindow& w) { w.refuseOpen->setChecked(true); },
                    [](SimAdapter& a) {
                      // Refusing an open gives PermissionDenied with the matching reason text.
                      EXPECT_EQ(a.OpenRefusal(), OpenFailure::PermissionDenied);
                      EXPECT_EQ(a.OpenRefusalReason(), "Permission denied");
                    }},
        ControlCase{"RestoreFails", [](SimulatorWindow& w) { w.restoreFails->setChecked(true); },
                    [](SimAdapter& a) { EXPECT_NE(a.Servo().RestoreAnswer(), 0xAA); }}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.name; });

}  // namespace
