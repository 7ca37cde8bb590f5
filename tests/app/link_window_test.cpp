// The window on a simulated adapter, end to end: device events, poll ticks
// and command clicks reach the link, and what the link says shows up in the
// window's own controls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

#include "app/main_window.h"
#include "sim/sim_backend.h"
#include "sim/sim_bus.h"
#include "sim/sim_change_source.h"

namespace {

// Runs TForm1 on a simulated USB bus. SetUp adds one adapter, hands the form the simulated backend
// and a change source that reports plug events, and lets the event loop run once so the controller
// starts. Tests plug adapters and servos and call the poll handler tmr1Timer directly instead of
// waiting for the timer. They click command buttons and read the log through Memo.
class LinkWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter = &bus.AddAdapter();
    TForm1::Devices devices;
    devices.backend = &backend;
    devices.sources.push_back(std::make_unique<SimChangeSource>(bus));
    form = std::make_unique<TForm1>(std::move(devices));
    form->show();
    QCoreApplication::processEvents();  // the controller starts once the loop runs
  }
  // Splits the log on newlines so whole lines can be compared. last() is the newest line.
  QStringList Memo() const { return form->cxm1->toPlainText().split('\n'); }

  SimBus bus;
  SimBackend backend{bus};
  SimAdapter* adapter = nullptr;
  std::unique_ptr<TForm1> form;
};

TEST_F(LinkWindow, PlugAndUnplugTheAdapter) {
  bus.Plug(*adapter);
  // After plug-in the log holds these two lines, and the start line V0.48 is gone.
  EXPECT_EQ(Memo(), (QStringList{"Info:USB Servo Programmer", "Adapter plug-in!"}));
  EXPECT_TRUE(form->imgConn->isVisible());
  EXPECT_FALSE(form->imgNoConn->isVisible());
  EXPECT_EQ(form->imgConn->x(), 16);
  EXPECT_TRUE(form->tmr1->isActive());

  bus.Unplug(*adapter);
  EXPECT_EQ(Memo(), (QStringList{"Info:USB Servo Programmer", "Adapter plug-in!", "Adapter remove!"}));
  EXPECT_FALSE(form->imgConn->isVisible());
  EXPECT_TRUE(form->imgNoConn->isVisible());
  EXPECT_FALSE(form->tmr1->isActive());
  // Unplug also stops the poll timer and clears the link's adapter device.
  EXPECT_FALSE(form->link.AdapterDevice);
}

TEST_F(LinkWindow, AnAdapterPluggedBeforeStartArrivesOnceTheLoopRuns) {
  SimBus earlyBus;
  SimBackend earlyBackend(earlyBus);
  earlyBus.Plug(earlyBus.AddAdapter());
  TForm1::Devices devices;
  devices.backend = &earlyBackend;
  devices.sources.push_back(std::make_unique<SimChangeSource>(earlyBus));
  TForm1 early(std::move(devices));
  // An adapter plugged before the form exists is reported only once processEvents runs, not from
  // the constructor.
  EXPECT_EQ(early.cxm1->toPlainText(), "V0.48");
  QCoreApplication::processEvents();
  EXPECT_EQ(early.cxm1->toPlainText(), "Info:USB Servo Programmer\nAdapter plug-in!");
}

TEST_F(LinkWindow, AKind3ServoIsFoundAndShownThenWrittenAsTheEditorShowsIt) {
  SimServo servo(3);
  servo.SetVersion({0x02, 0x01, 0x1F});
  servo.SetName("DEMO*S3");
  servo.SetProduction({21, 1, 9});
  adapter->PlugServo(servo);
  bus.Plug(*adapter);
  form->tmr1Timer();
  EXPECT_EQ(Memo().last(), "Servo plug-in!");
  // The three version bytes appear as hex digits after V. The asterisk in the name shows as a
  // space, and the production values 21, 1, 9 show as 2021/1/9.
  EXPECT_EQ(form->cxlblFirm->text(), "Firmware: V02011F");
  EXPECT_EQ(form->cxlblServoName->text(), "Servo Name: DEMO S3");
  EXPECT_EQ(form->cxlblManuf->text(), "Manufacture: 2021/1/9");
  EXPECT_EQ(form->cxpgcntrl1->currentWidget(), form->cxtbsht1);
  EXPECT_TRUE(form->vgcrnrbtnCornerButton9->isEnabled());

  // What the editor shows is what gets written: move a slider, click Write.
  form->rztrAngle->setValue(form->rztrAngle->value() - 5);
  const ParameterBlock before = adapter->Servo().Block();
  form->vgcrnrbtnCornerButton2->click();
  EXPECT_EQ(Memo().last(), "Success write parameter!");
  ParameterBlock expected = before;
  // The expected block is the servo's previous block with the editor's kind-3 fields written into
  // it. The NE check proves the slider move changed something.
  form->EditorToBlock3(expected);
  EXPECT_EQ(adapter->Servo().Block(), expected);
  EXPECT_EQ(form->BlockImage, expected);
  EXPECT_NE(expected, before);

  form->vgcrnrbtnCornerButton1->click();
  EXPECT_EQ(Memo().last(), "Success read parameter!");
  form->vgcrnrbtnCornerButton9->click();
  EXPECT_EQ(Memo().last(), "Success to default!");
  // Default resets the servo to its factory block.
  EXPECT_EQ(adapter->Servo().Block(), adapter->Servo().FactoryBlock());
}

TEST_F(LinkWindow, AKind4ServoSwitchesToItsPage) {
  adapter->PlugServo(SimServo(4));
  bus.Plug(*adapter);
  form->tmr1Timer();
  EXPECT_EQ(form->cxpgcntrl1->currentWidget(), form->cxtbsht4);
  // For kind 4 the Default button is disabled.
  EXPECT_FALSE(form->vgcrnrbtnCornerButton9->isEnabled());
  EXPECT_EQ(form->cxlbl7->text().left(11), "Firmware: V");
}

TEST_F(LinkWindow, AfterUnplugThePageAndEditorStayButTheLabelsAreBare) {
  adapter->PlugServo(SimServo(4));
  bus.Plug(*adapter);
  form->tmr1Timer();
  const int pwm = form->rztr2->value();
  bus.Unplug(*adapter);
  EXPECT_EQ(form->cxpgcntrl1->currentWidget(), form->cxtbsht4);
  EXPECT_EQ(form->rztr2->value(), pwm);
  EXPECT_EQ(form->cxlbl5->text(), "Servo Name: ");
  EXPECT_EQ(form->cxlbl7->text(), "Firmware: ");
}

TEST_F(LinkWindow, ASilentAdapterLeavesTheWindowWorking) {
  adapter->PlugServo(SimServo(3));
  bus.Plug(*adapter);
  form->tmr1Timer();
  adapter->Faults().Silence();
  // A tick while the adapter is silent leaves PollBusy set, and a Read then reports error 01.
  form->tmr1Timer();
  EXPECT_TRUE(form->link.PollBusy);
  form->vgcrnrbtnCornerButton1->click();
  EXPECT_EQ(Memo().last(), "Error 01:Please check connect of module!");
  // The adapter speaks again: the next tick clears the way.
  adapter->Faults().Clear();
  // Once the faults are cleared, the next tick resets PollBusy and Read works again.
  form->tmr1Timer();
  EXPECT_FALSE(form->link.PollBusy);
  form->vgcrnrbtnCornerButton1->click();
  EXPECT_EQ(Memo().last(), "Success read parameter!");
}

TEST_F(LinkWindow, ClosingTheWindowReleasesTheAdapterSilently) {
  bus.Plug(*adapter);
  // The log is cleared first, so only traffic caused by destroying the form would be seen.
  adapter->ClearLog();
  form.reset();
  EXPECT_TRUE(adapter->Received().empty());
}

}  // namespace
