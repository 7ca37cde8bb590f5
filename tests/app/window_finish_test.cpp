// Tool tips on the editor controls and the command buttons, and the
// program's icon.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QPushButton>
#include <QSet>
#include <QSlider>

#include "app/main_window.h"
#include "app/window_icon.h"
#include "params/editor/level_spin_box.h"

namespace {

// A tip of 20 to 80 characters with no line break fits on one line; both editor controls and
// command buttons are held to it.
TEST(ToolTips, EveryEditorControlAndButtonHasOneLine) {
  TForm1 f;
  QWidget* const controls[] = {
      f.rztrAngle, f.rztrNeutral, f.rztrDamping, f.rztrPWM,  f.rztrSensi, f.ckSoftStart,
      f.ckInv,     f.ckNB,        f.ckSSR,       f.cbbLostPPM, f.ckOLpro, f.edtL1Time,
      f.edtL1PWM,  f.edtL2Time,   f.edtL2PWM,    f.edtL3Time, f.edtL3PWM, f.rztr3,
      f.rztr2,     f.ck1,
      f.vgcrnrbtnCornerButton1, f.vgcrnrbtnCornerButton2, f.vgcrnrbtnCornerButton3,
      f.vgcrnrbtnCornerButton4, f.vgcrnrbtnCornerButton5, f.vgcrnrbtnCornerButton9,
      f.vgcrnrbtnCornerButton6,
  };
  for (QWidget* control : controls) {
    const QString tip = control->toolTip();
    // The object name in the trace identifies which control failed, since the loop itself gives no
    // index.
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_GE(tip.size(), 20) << tip.toStdString();
    EXPECT_LE(tip.size(), 80) << tip.toStdString();
    EXPECT_FALSE(tip.contains(QLatin1Char('\n')));
  }
}

// contains is a substring check, so a tip may say more around its range, but the spelling must
// match exactly, including the space before % and the decimal point.
TEST(ToolTips, RangesAndUnitsOfTheEditor) {
  TForm1 f;
  const std::pair<QWidget*, const char*> mentions[] = {
      {f.rztrAngle, "1 to 255"},      {f.rztrNeutral, "-127 to 127"},
      {f.rztrDamping, "50 to 600"},   {f.rztrPWM, "39.2 to 100.0 %"},
      {f.edtL1Time, "0 to 10.5 s"},   {f.edtL3PWM, "29 to 100 %"},
      {f.rztr3, "0.8 to 100.0 %"},    {f.rztr2, "0.0 to 25.5 s"},
  };
  for (const auto& [control, text] : mentions)
    EXPECT_TRUE(control->toolTip().contains(QLatin1String(text)))
        << control->objectName().toStdString() << ": " << control->toolTip().toStdString();
}

// NativeText gives the platform's own spelling of the shortcut, so the tip must be written in the
// same form the platform would show.
TEST(ToolTips, ButtonsNameTheirShortcut) {
  TForm1 f;
  const std::pair<QPushButton*, QKeySequence> shortcuts[] = {
      {f.vgcrnrbtnCornerButton3, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {f.vgcrnrbtnCornerButton4, QKeySequence(Qt::CTRL | Qt::Key_S)},
      {f.vgcrnrbtnCornerButton6, QKeySequence(Qt::CTRL | Qt::Key_Q)},
  };
  for (const auto& [button, keys] : shortcuts)
    EXPECT_TRUE(button->toolTip().contains(keys.toString(QKeySequence::NativeText)))
        << button->toolTip().toStdString();
}

// The widths of the icon's available sizes go into a set; each size from ProgramIconSizes must be
// in it and render at exactly that size.
TEST(WindowIcon, CarriesEverySizeAndDrawsTheLogo) {
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  QSet<int> sizes;
  for (const QSize& size : icon.availableSizes()) sizes.insert(size.width());
  for (const int size : ProgramIconSizes()) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(sizes.contains(size));
    const QImage image = icon.pixmap(size, size).toImage();
    // pixmap never returns more than the size asked for, so a missing size would show here as a
    // smaller image.
    ASSERT_EQ(image.size(), QSize(size, size));
    // The gear fills the middle and leaves the corners clear.
    EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255);
    // The corner pixels at (0, 0) and (size - 1, size - 1) must be fully transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(size - 1, size - 1)), 0);
  }
  TForm1 form;
  // The main window must carry the same list of sizes as the application-wide icon.
  EXPECT_EQ(form.windowIcon().availableSizes(), icon.availableSizes());
}

}  // namespace
