// The window as the user first sees it, before any adapter appears.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <memory>

#include "app/main_window.h"
#include "app/picture_label.h"
#include "params/editor/level_spin_box.h"

namespace {

// Checks the main window as built without devices and shown. It covers the title, the frameless
// fixed size and position, the log, the connection icons, the labels and the poll timer. It also
// covers the cipher key length, the active pages, the command buttons, the editor's ranges and
// start values, the object names and the geometries. Each test builds its own form in SetUp, and
// the unique_ptr destroys it afterwards. A last test sends mouse events to the header and footer
// pictures to move the window.
class StartState : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TForm1>();
    form->show();
  }
  std::unique_ptr<TForm1> form;
};

TEST_F(StartState, WindowIsBorderlessFixedSizeAt200x200) {
  EXPECT_EQ(form->windowTitle(), "Program Software");
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->size(), QSize(748, 635));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_EQ(form->pos(), QPoint(200, 200));
}

TEST_F(StartState, LogHoldsOnlyTheVersionLine) {
  EXPECT_EQ(form->cxm1->toPlainText(), "V0.48");
  EXPECT_FALSE(form->cxm1->isReadOnly());
}

TEST_F(StartState, NotConnectedIconShownAtLeft16) {
  EXPECT_TRUE(form->imgNoConn->isVisible());
  EXPECT_EQ(form->imgNoConn->x(), 16);
  EXPECT_FALSE(form->imgConn->isVisible());
}

TEST_F(StartState, IdentityLabelsAreBare) {
  const std::pair<QLabel*, const char*> labels[] = {
      {form->cxlblServoName, "Servo Name: "}, {form->cxlbl5, "Servo Name: "},
      {form->cxlblManuf, "Manufacture: "},    {form->cxlbl6, "Manufacture: "},
      {form->cxlblFirm, "Firmware: "},        {form->cxlbl7, "Firmware: "},
  };
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text) << text;
}

TEST_F(StartState, PollTimerStoppedAt300ms) {
  EXPECT_FALSE(form->tmr1->isActive());
  // The interval is already 300 ms, but the timer stays stopped until an adapter is plugged in.
  EXPECT_EQ(form->tmr1->interval(), 300);
}

TEST_F(StartState, CipherStartsWithKeyLength16) { EXPECT_EQ(form->xs1.KeyLen(), 16); }

TEST_F(StartState, MainPageAndKind3PageActive) {
  EXPECT_EQ(form->cxpgcntrl2->currentWidget(), form->cxtbsht5);
  EXPECT_EQ(form->cxpgcntrl1->currentWidget(), form->cxtbsht1);
}

TEST_F(StartState, CommandButtonsInOrderAndEnabled) {
  const std::pair<QPushButton*, const char*> buttons[] = {
      {form->vgcrnrbtnCornerButton1, "Read"}, {form->vgcrnrbtnCornerButton2, "Write"},
      {form->vgcrnrbtnCornerButton3, "Open"}, {form->vgcrnrbtnCornerButton4, "Save"},
      {form->vgcrnrbtnCornerButton5, "UPF"},  {form->vgcrnrbtnCornerButton9, "Default"},
      {form->vgcrnrbtnCornerButton6, "Exit"},
  };
  // Each button must sit lower than the one before, so the list gives the column's order from top
  // to bottom. The value -1 lets the first button pass.
  int previousTop = -1;
  for (const auto& [button, caption] : buttons) {
    EXPECT_EQ(button->text(), caption);
    EXPECT_TRUE(button->isEnabled()) << caption;
    EXPECT_EQ(button->size(), QSize(80, 28)) << caption;
    EXPECT_GT(button->y(), previousTop) << caption;
    previousTop = button->y();
  }
}

TEST_F(StartState, Kind3EditorShowsInitialValues) {
  struct Bar {
    QSlider* bar;
    int minimum, maximum, position;
  };
  // Range and start position of each slider; rztr3 and rztr2 belong to the kind-4 page.
  const Bar bars[] = {
      {form->rztrAngle, 1, 255, 22},     {form->rztrNeutral, -127, 127, 0},
      {form->rztrDamping, 50, 600, 50},  {form->rztrPWM, 100, 255, 100},
      {form->rztrSensi, 0, 3, 1},        {form->rztrPPM, 0, 2, 0},
      {form->rztr3, 2, 255, 100},        {form->rztr2, 0, 255, 60},
  };
  for (const Bar& b : bars) {
    SCOPED_TRACE(b.bar->objectName().toStdString());
    EXPECT_EQ(b.bar->minimum(), b.minimum);
    EXPECT_EQ(b.bar->maximum(), b.maximum);
    EXPECT_EQ(b.bar->value(), b.position);
  }
  EXPECT_FALSE(form->rztrPPM->isVisible());
  EXPECT_EQ(form->cbbLostPPM->currentIndex(), 0);
  EXPECT_EQ(form->cbbLostPPM->currentText(), "Release");
  EXPECT_EQ(form->cbbLostPPM->count(), 3);
  EXPECT_EQ(form->cbbLostPPM->itemText(2), "Go Neutral Position");
  // All six check boxes start unchecked and enabled.
  for (QCheckBox* box : {form->ckSoftStart, form->ckInv, form->ckNB, form->ckSSR, form->ckOLpro,
                         form->ck1}) {
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
  }
}

TEST_F(StartState, LevelRowsDisabledWithDisplayedValues) {
  struct Row {
    LevelSpinBox* edit;
    double value;
    const char* text;
  };
  // Each level edit holds its exact value and shows it with one decimal and a unit, S for time and
  // % for PWM, e.g. 5 shows as 5.0 S.
  const Row rows[] = {
      {form->edtL1Time, 1.5, "1.5 S"},   {form->edtL1PWM, 60, "60.0 %"},
      {form->edtL2Time, 5, "5.0 S"},     {form->edtL2PWM, 40, "40.0 %"},
      {form->edtL3Time, 10.5, "10.5 S"}, {form->edtL3PWM, 29, "29.0 %"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_FALSE(row.edit->isEnabled());
    EXPECT_EQ(row.edit->exactValue(), row.value);
    EXPECT_EQ(row.edit->text(), row.text);
  }
  // edtL1Time's maximum equals the third row's time 10.5, and edtL1PWM's minimum equals its PWM
  // 29.
  EXPECT_EQ(form->edtL1Time->userMaximum(), 10.5);
  EXPECT_EQ(form->edtL1PWM->userMinimum(), 29);
}

TEST_F(StartState, ValueLabelsShowInitialPositions) {
  const std::pair<QLabel*, const char*> labels[] = {
      {form->lbl1, "PPM Range: 500~2500 us"}, {form->lbl2, "Servo Angle: 22"},
      {form->lbl3, "PWM Power: 39.2 %"},      {form->lbl4, "Damping Factor: 50"},
      {form->lbl5, "Sensitivity: High"},      {form->lbl6, "Servo Neutral: 0"},
      // The kind-4 handlers do not run at start.
      {form->lbl13, "PWM Power:"},            {form->lbl12, "ProPTL:"},
  };
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text);
  // lbl1 already carries its text but is hidden, like rztrPPM.
  EXPECT_FALSE(form->lbl1->isVisible());
}

TEST_F(StartState, ControlsCarryTheirFormNames) {
  const std::pair<QObject*, const char*> controls[] = {
      {form->cxpgcntrl2, "cxpgcntrl2"}, {form->cxtbsht5, "cxtbsht5"},
      {form->rzpnl1, "rzpnl1"},         {form->cxpgcntrl1, "cxpgcntrl1"},
      {form->cxtbsht1, "cxtbsht1"},     {form->cxtbsht4, "cxtbsht4"},
      {form->img1, "img1"},             {form->cxm1, "cxm1"},
      {form->img2, "img2"},             {form->Image1, "Image1"},
      {form->img7, "img7"},             {form->imgConn, "imgConn"},
      {form->imgNoConn, "imgNoConn"},   {form->vgscn1, "vgscn1"},
      {form->img4, "img4"},             {form->img8, "img8"},
      {form->cxlbl1, "cxlbl1"},         {form->lbl1, "lbl1"},
      {form->lbl2, "lbl2"},             {form->rztrAngle, "rztrAngle"},
      {form->lbl6, "lbl6"},             {form->rztrNeutral, "rztrNeutral"},
      {form->lbl4, "lbl4"},             {form->rztrDamping, "rztrDamping"},
      {form->lbl3, "lbl3"},             {form->rztrPWM, "rztrPWM"},
      {form->lbl5, "lbl5"},             {form->rztrSensi, "rztrSensi"},
      {form->rztrPPM, "rztrPPM"},       {form->ckSoftStart, "ckSoftStart"},
      {form->ckInv, "ckInv"},           {form->ckNB, "ckNB"},
      {form->ckSSR, "ckSSR"},           {form->lbl7, "lbl7"},
      {form->cbbLostPPM, "cbbLostPPM"}, {form->ckOLpro, "ckOLpro"},
      {form->lbl8, "lbl8"},             {form->lbl9, "lbl9"},
      {form->lbl10, "lbl10"},           {form->edtL1Time, "edtL1Time"},
      {form->edtL1PWM, "edtL1PWM"},     {form->edtL2Time, "edtL2Time"},
      {form->edtL2PWM, "edtL2PWM"},     {form->edtL3Time, "edtL3Time"},
      {form->edtL3PWM, "edtL3PWM"},     {form->cxgrpbx2, "cxgrpbx2"},
      {form->cxlblServoName, "cxlblServoName"}, {form->cxlblManuf, "cxlblManuf"},
      {form->cxlblFirm, "cxlblFirm"},   {form->img9, "img9"},
      {form->lbl13, "lbl13"},           {form->rztr3, "rztr3"},
      {form->lbl12, "lbl12"},           {form->rztr2, "rztr2"},
      {form->ck1, "ck1"},               {form->cxgrpbx4, "cxgrpbx4"},
      {form->cxlbl5, "cxlbl5"},         {form->cxlbl6, "cxlbl6"},
      {form->cxlbl7, "cxlbl7"},         {form->tmr1, "tmr1"},
  };
  // ASSERT_NE stops at a missing control before its name is read.
  for (const auto& [control, name] : controls) {
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->objectName(), name);
  }
}

TEST_F(StartState, PlacesFromTheLayout) {
  // Geometry is relative to each widget's parent, so negative x values such as -8 are kept as laid
  // out.
  const std::pair<QWidget*, QRect> places[] = {
      {form->cxpgcntrl2, {-8, 0, 760, 637}},  {form->cxm1, {24, 88, 697, 129}},
      {form->img2, {0, 601, 760, 36}},        {form->rzpnl1, {8, 249, 753, 352}},
      {form->cxpgcntrl1, {-8, 0, 761, 353}},  {form->vgscn1, {620, 24, 105, 313}},
      {form->rztrAngle, {208, 40, 132, 25}},  {form->cbbLostPPM, {360, 184, 177, 23}},
      {form->ckOLpro, {48, 208, 249, 17}},    {form->cxgrpbx2, {360, 216, 201, 81}},
      {form->rztr3, {224, 49, 153, 32}},      {form->cxgrpbx4, {64, 168, 185, 81}},
  };
  for (const auto& [widget, place] : places)
    EXPECT_EQ(widget->geometry(), place) << widget->objectName().toStdString();
}

TEST_F(StartState, ExitClosesTheWindow) {
  // Clicking Exit leaves the window hidden.
  form->vgcrnrbtnCornerButton6->click();
  EXPECT_FALSE(form->isVisible());
}

}  // namespace

namespace {

// The offscreen platform cannot run a system move, so the window follows the
// mouse itself.
TEST(WindowMove, DraggingTheHeaderOrFooterMovesTheWindow) {
  TForm1 form;
  form.show();
  // The same drag is tried on the header img1 and the footer img2, and the window is moved back to
  // 200, 200 before each one.
  for (PictureLabel* picture : {form.img1, form.img2}) {
    form.move(200, 200);
    const QPointF local(30, 10);
    const QPointF pressedAt = QPointF(picture->mapToGlobal(local.toPoint()));
    // The right button starts the drag, pressed at the global point that matches the picture's
    // local point 30, 10.
    QMouseEvent press(QEvent::MouseButtonPress, local, pressedAt, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    // Only the global position moves, by 100, 50, while the local point stays fixed. So the window
    // must follow the global movement, going from 200, 200 to 300, 250.
    QMouseEvent drag(QEvent::MouseMove, local, pressedAt + QPointF(100, 50), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &drag);
    QMouseEvent release(QEvent::MouseButtonRelease, local, pressedAt + QPointF(100, 50),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &release);
    EXPECT_EQ(form.pos(), QPoint(300, 250)) << picture->objectName().toStdString();
  }
}

}  // namespace
