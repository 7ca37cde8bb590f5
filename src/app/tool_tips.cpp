// One line for each editor control and command button: what it does, and its
// range or unit, in the manual's words. A button with a shortcut names it.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSlider>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"

// Gives each listed control its tooltip from a fixed table. Each pointer is dereferenced without a
// check, so this must run after the pages and the command column have built every listed control.
void TForm1::SetToolTips() {
  // Pairs of control and text in the order of the pages and the column. A control that is not
  // listed keeps no tooltip, and a control listed twice ends with the later text, since each entry
  // simply overwrites the last. The texts are UTF-8 literals because some hold characters outside
  // ASCII, such as the µ of ckNB and ckSSR.
  const std::pair<QWidget*, const char*> tips[] = {
      // Kind-3 page
      {rztrAngle, "Travel angle: how far the servo moves for a full stick throw (1 to 255)"},
      {rztrNeutral, "Neutral offset: shifts the centre position (-127 to 127, 0 = no offset)"},
      {rztrDamping, "Damping factor: how strongly the servo brakes near its target (50 to 600)"},
      {rztrPWM, "PWM power: the motor's drive power (39.2 to 100.0 %)"},
      {rztrSensi, "Sensitivity to small signal changes: Ultra High, High, Midium or Low"},
      {ckSoftStart, "Soft start: move slowly to the first position after power-up"},
      {ckInv, "Inversion: reverse the direction of rotation"},
      {ckNB, "Narrow band signal of 450 to 1050 µs; checking it halves the angle"},
      {ckSSR, "SANWA SSR signal of 130 to 470 µs; checking it divides the angle by 2.47"},
      {cbbLostPPM, "What the servo does when the control signal stops"},
      {ckOLpro, "Overload protection: limit the power of a blocked servo in three levels"},
      {edtL1Time, "Level 1: time under load before its power limit applies (0 to 10.5 s)"},
      {edtL1PWM, "Level 1: power limit once its time has passed (29 to 100 %)"},
      {edtL2Time, "Level 2: time under load before its power limit applies (0 to 10.5 s)"},
      {edtL2PWM, "Level 2: power limit once its time has passed (29 to 100 %)"},
      {edtL3Time, "Level 3: time under load before its power limit applies (0 to 10.5 s)"},
      {edtL3PWM, "Level 3: power limit once its time has passed (29 to 100 %)"},
      // Kind-4 page
      {rztr3, "PWM power: the motor's drive power (0.8 to 100.0 %)"},
      {rztr2, "ProPTL: the servo's protection time (0.0 to 25.5 s)"},
      {ck1, "Inversion: reverse the direction of rotation"},
      // Command column
      {vgcrnrbtnCornerButton1, "Read the servo's settings into the editor"},
      {vgcrnrbtnCornerButton2, "Write the editor's settings to the servo"},
      {vgcrnrbtnCornerButton3, "Open a configuration file (.svo) into the editor (Ctrl+O)"},
      {vgcrnrbtnCornerButton4, "Save the editor's settings as a configuration file (.svo) (Ctrl+S)"},
      {vgcrnrbtnCornerButton5, "Update the servo's firmware from a firmware file (.sfw)"},
      {vgcrnrbtnCornerButton9, "Make the servo restore its factory settings"},
      {vgcrnrbtnCornerButton6, "Close the program (Ctrl+Q)"},
  };
  // Structured bindings unpack each pair; fromUtf8 decodes the literal, so a unit such as µs shows
  // as written instead of as two stray Latin-1 characters.
  for (const auto& [control, tip] : tips) control->setToolTip(QString::fromUtf8(tip));
}
