// The editor's own behaviour: value labels, the overload levels' enabled
// state, and the two signal-mode boxes with their exclusion and angle
// rescaling.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"

namespace {

enum class Step { NbOn, NbOff, SsrOn, SsrOff };

struct AngleCase {
  const char* name;
  int start;
  std::vector<std::pair<Step, int>> steps;  // action, expected angle after it
};

class Editor : public ::testing::Test {
 protected:
  // Each step checks or unchecks one mode box, which runs that box's handler and its angle
  // rescale.
  void Apply(Step step) {
    switch (step) {
      case Step::NbOn: form.ckNB->setChecked(true); break;
      case Step::NbOff: form.ckNB->setChecked(false); break;
      case Step::SsrOn: form.ckSSR->setChecked(true); break;
      case Step::SsrOff: form.ckSSR->setChecked(false); break;
    }
  }
  TForm1 form;
};

TEST_F(Editor, SignalModesRescaleTheAngle) {
  const AngleCase cases[] = {
      {"narrow band halves and doubles", 100, {{Step::NbOn, 50}, {Step::NbOff, 100}}},
      {"SSR divides and multiplies by 2.47", 100, {{Step::SsrOn, 40}, {Step::SsrOff, 98}}},
      {"narrow band at the top", 255, {{Step::NbOn, 127}, {Step::NbOff, 254}}},
      {"SSR at the top", 255, {{Step::SsrOn, 103}, {Step::SsrOff, 254}}},
      {"1/2.47 held just below its value", 247, {{Step::SsrOn, 99}}},
      {"half of 1 clamps to the minimum", 1, {{Step::NbOn, 1}, {Step::NbOff, 2}}},
      {"modes one after the other", 100,
       {{Step::NbOn, 50}, {Step::NbOff, 100}, {Step::SsrOn, 40}, {Step::SsrOff, 98}}},
  };
  for (const AngleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both boxes are cleared before the start angle is set, because clearing a checked box would
    // rescale the angle.
    form.ckNB->setChecked(false);
    form.ckSSR->setChecked(false);
    form.rztrAngle->setValue(c.start);
    ASSERT_EQ(form.rztrAngle->value(), c.start);
    // Each step is compared against both the slider and its label, which must always agree.
    for (const auto& [step, angle] : c.steps) {
      Apply(step);
      EXPECT_EQ(form.rztrAngle->value(), angle);
      // The worked values show truncation. SSR takes 100 to 100/2.47 = 40.5, shown as 40, and back
      // to 40*2.47 = 98.8, shown as 98. Narrow band takes 255 to 127 and back to 254. Half of 1
      // clamps to the minimum of 1, which doubles to 2. 247/2.47 must give 99.
      EXPECT_EQ(form.lbl2->text().toStdString(), "Servo Angle: " + std::to_string(angle));
    }
  }
}

TEST_F(Editor, NarrowBandDisablesSsrAndShowsItsRange) {
  form.ckNB->setChecked(true);
  EXPECT_FALSE(form.ckSSR->isEnabled());
  EXPECT_TRUE(form.ckNB->isEnabled());
  EXPECT_EQ(form.lbl1->text(), "PPM Range: 450~1050 us");
  form.ckNB->setChecked(false);
  EXPECT_TRUE(form.ckSSR->isEnabled());
  // With both boxes clear, the range label shows the PPM bar's range; range 2 shows 1100~1900 us
  // in the next test.
  EXPECT_EQ(form.lbl1->text(), "PPM Range: 500~2500 us");
  EXPECT_FALSE(form.rztrPPM->isVisible());
}

TEST_F(Editor, SsrDisablesNarrowBandAndShowsItsRange) {
  form.rztrPPM->setValue(2);
  form.ckSSR->setChecked(true);
  EXPECT_FALSE(form.ckNB->isEnabled());
  EXPECT_EQ(form.lbl1->text(), "PPM Range: 130~470 us");
  form.ckSSR->setChecked(false);
  EXPECT_TRUE(form.ckNB->isEnabled());
  EXPECT_EQ(form.lbl1->text(), "PPM Range: 1100~1900 us");
}

TEST_F(Editor, ModeBoxesNeverBothChecked) {
  form.rztrAngle->setValue(100);
  form.ckSSR->setChecked(true);
  // Checking a box while the other is checked is undone by its own handler. The angle stays at 40,
  // the SSR rescale of 100, so the undone narrow band step never halved it.
  form.ckNB->setChecked(true);  // undone by its own handler
  EXPECT_FALSE(form.ckNB->isChecked());
  EXPECT_TRUE(form.ckSSR->isChecked());
  EXPECT_EQ(form.rztrAngle->value(), 40);

  form.ckSSR->setChecked(false);
  form.ckNB->setChecked(true);
  form.ckSSR->setChecked(true);
  EXPECT_FALSE(form.ckSSR->isChecked());
  EXPECT_TRUE(form.ckNB->isChecked());
}

TEST_F(Editor, ValueLabelsFollowTheirTrackBars) {
  struct Case {
    QSlider* bar;
    int position;
    QLabel* label;
    const char* text;
  };
  // The PWM labels show value/255 as a percent with one decimal: 128 gives 50.2 and 153 gives
  // 60.0. The ProPTL labels show the value in tenths of a second.
  const Case cases[] = {
      {form.rztrSensi, 0, form.lbl5, "Sensitivity: Ultra High"},
      {form.rztrSensi, 2, form.lbl5, "Sensitivity: Midium"},
      {form.rztrSensi, 3, form.lbl5, "Sensitivity: Low"},
      {form.rztrNeutral, -5, form.lbl6, "Servo Neutral: -5"},
      {form.rztrNeutral, 127, form.lbl6, "Servo Neutral: 127"},
      {form.rztrDamping, 600, form.lbl4, "Damping Factor: 600"},
      {form.rztrPWM, 128, form.lbl3, "PWM Power: 50.2 %"},
      {form.rztrPWM, 153, form.lbl3, "PWM Power: 60.0 %"},
      {form.rztrPWM, 255, form.lbl3, "PWM Power: 100.0 %"},
      {form.rztrAngle, 255, form.lbl2, "Servo Angle: 255"},
      {form.rztrPPM, 1, form.lbl1, "PPM Range: 900~2100 us"},
      {form.rztr3, 2, form.lbl13, "PWM Power: 0.8 %"},
      {form.rztr2, 255, form.lbl12, "ProPTL: 25.5 s"},
      {form.rztr2, 0, form.lbl12, "ProPTL: 0.0 s"},
  };
  for (const Case& c : cases) {
    c.bar->setValue(c.position);
    EXPECT_EQ(c.label->text(), c.text);
  }
}

TEST_F(Editor, TrackBarSetOutsideItsRangeTakesTheNearestEnd) {
  // Each bar clamps to its nearest end: angle to 1, power to 100 and damping to 600. The label
  // follows the clamped value, not the requested one.
  form.rztrAngle->setValue(0);
  EXPECT_EQ(form.rztrAngle->value(), 1);
  form.rztrPWM->setValue(90);
  EXPECT_EQ(form.rztrPWM->value(), 100);
  form.rztrDamping->setValue(1000);
  EXPECT_EQ(form.rztrDamping->value(), 600);
  EXPECT_EQ(form.lbl4->text(), "Damping Factor: 600");
}

TEST_F(Editor, OverloadBoxEnablesTheLevelsAndKeepsTheirValues) {
  LevelSpinBox* const edits[] = {form.edtL1PWM, form.edtL1Time, form.edtL2PWM,
                                 form.edtL2Time, form.edtL3PWM, form.edtL3Time};
  // An exact value that differs from its one-decimal display shows that disabling the edits
  // neither rounds nor resets it.
  form.edtL2Time->setExactValue(83 * 0.102);
  form.ckOLpro->setChecked(true);
  for (LevelSpinBox* edit : edits) EXPECT_TRUE(edit->isEnabled());
  form.ckOLpro->setChecked(false);
  for (LevelSpinBox* edit : edits) EXPECT_FALSE(edit->isEnabled());
  form.ckOLpro->setChecked(true);
  // 60 and 10.5 are the values the editor starts with, kept through the disable and enable cycle.
  EXPECT_EQ(form.edtL1PWM->exactValue(), 60);
  EXPECT_EQ(form.edtL2Time->exactValue(), 83 * 0.102);
  EXPECT_EQ(form.edtL3Time->exactValue(), 10.5);
}

}  // namespace
