/*
 * Wires the kind-3 editor's sliders and check boxes to handlers that rewrite each value label from
 * its slider, enable the overload level edits with their box, and keep the two signal-mode boxes
 * exclusive while rescaling the travel angle. ConnectKind3Handlers has to run after the window has
 * created the controls, because the lambdas read the member pointers when the signals fire.
 * Handlers run alike for user and code changes, so loading a block passes through ckNBClick and
 * ckSSRClick too.
 */
#include "params/editor/kind3_editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QSlider>

#include "params/editor/level_spin_box.h"
#include "params/editor_texts.h"

void Kind3Editor::ConnectKind3Handlers(QObject* context) {
  QObject::connect(rztrAngle, &QSlider::valueChanged, context, [this] { rztrAngleChange(); });
  QObject::connect(rztrNeutral, &QSlider::valueChanged, context, [this] { rztrNeutralChange(); });
  QObject::connect(rztrDamping, &QSlider::valueChanged, context, [this] { rztrDampingChange(); });
  QObject::connect(rztrPWM, &QSlider::valueChanged, context, [this] { rztrPWMChange(); });
  QObject::connect(rztrSensi, &QSlider::valueChanged, context, [this] { rztrSensiChange(); });
  QObject::connect(rztrPPM, &QSlider::valueChanged, context, [this] { rztrPPMChange(); });
  QObject::connect(ckOLpro, &QCheckBox::toggled, context, [this] { ckOLproClick(); });
  QObject::connect(ckNB, &QCheckBox::toggled, context, [this] { ckNBClick(); });
  QObject::connect(ckSSR, &QCheckBox::toggled, context, [this] { ckSSRClick(); });
}

void Kind3Editor::rztrAngleChange() {
  lbl2->setText(QString::fromStdString(AngleLabelText(rztrAngle->value())));
}

void Kind3Editor::rztrNeutralChange() {
  lbl6->setText(QString::fromStdString(NeutralLabelText(rztrNeutral->value())));
}

void Kind3Editor::rztrDampingChange() {
  lbl4->setText(QString::fromStdString(DampingLabelText(rztrDamping->value())));
}

void Kind3Editor::rztrPWMChange() {
  lbl3->setText(QString::fromStdString(PwmLabelText(rztrPWM->value())));
}

void Kind3Editor::rztrSensiChange() {
  lbl5->setText(QString::fromStdString(SensitivityLabelText(rztrSensi->value())));
}

void Kind3Editor::rztrPPMChange() {
  lbl1->setText(QString::fromStdString(PpmRangeLabelText(rztrPPM->value())));
  // The range slider is hidden again on every change, including changes made while a block is
  // loaded; the range shows only as lbl1's text.
  rztrPPM->setVisible(false);
}

void Kind3Editor::SetLevelEditsEnabled(bool enabled) {
  // Both the PWM and the time edit of each of the three levels follow the overload box.
  for (LevelSpinBox* edit : {edtL1PWM, edtL1Time, edtL2PWM, edtL2Time, edtL3PWM, edtL3Time})
    edit->setEnabled(enabled);
}

void Kind3Editor::ckOLproClick() { SetLevelEditsEnabled(ckOLpro->isChecked()); }

// The two signal-mode boxes exclude each other. Switching a mode rescales the
// travel angle, because the same angle means a different pulse span in each.
void Kind3Editor::ckNBClick() {
  // ckSSRClick disables ckNB while SSR is on, so this guard catches code that checks ckNB anyway.
  if (ckSSR->isChecked()) {
    ckNB->setChecked(false);  // undoes the click; the handler runs again and stops here
    return;
  }
  if (ckNB->isChecked()) {
    rztrPPM->setVisible(false);
    ckSSR->setEnabled(false);
    lbl1->setText(QString::fromUtf8(kNarrowBandRangeText.data(), kNarrowBandRangeText.size()));
    // Halving truncates: 121 becomes 60 here and 120 when narrow band is switched off again.
    rztrAngle->setValue(AngleNarrowBandOn(rztrAngle->value()));
  } else {
    rztrPPM->setVisible(false);
    ckSSR->setEnabled(true);
    // Puts back the PPM range text from the slider index in place of the narrow-band text.
    rztrPPMChange();
    rztrAngle->setValue(AngleNarrowBandOff(rztrAngle->value()));
  }
}

void Kind3Editor::ckSSRClick() {
  if (ckNB->isChecked()) {
    ckSSR->setChecked(false);
    return;
  }
  if (ckSSR->isChecked()) {
    ckNB->setEnabled(false);
    rztrPPM->setVisible(false);
    lbl1->setText(QString::fromUtf8(kSsrRangeText.data(), kSsrRangeText.size()));
    // Divides by 2.47 and truncates, so 247 gives 99; setting the angle also refreshes lbl2
    // through rztrAngleChange.
    rztrAngle->setValue(AngleSsrOn(rztrAngle->value()));
  } else {
    ckNB->setEnabled(true);
    rztrPPM->setVisible(false);
    rztrPPMChange();
    rztrAngle->setValue(AngleSsrOff(rztrAngle->value()));
  }
}
