#pragma once

#include "params/parameter_block.h"

class LevelSpinBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QObject;
class QSlider;

// The parameter editor of a kind-3 servo: its controls, the handlers that
// keep value labels, enabled states and the travel angle consistent, and the
// mapping between the controls and a parameter block. The main window
// creates the controls and inherits this class, so the controls are members
// of the window under their form names.
//
// Every handler runs alike whether the user changed a control or code set it:
// setting a control to a new value fires its handler, setting it to the value
// it already has fires nothing. The mapping relies on that.
class Kind3Editor {
 public:
  QLabel* lbl1 = nullptr;  // hidden PPM range label
  QLabel* lbl2 = nullptr;
  QLabel* lbl3 = nullptr;
  QLabel* lbl4 = nullptr;
  QLabel* lbl5 = nullptr;
  QLabel* lbl6 = nullptr;
  QSlider* rztrAngle = nullptr;
  QSlider* rztrNeutral = nullptr;
  QSlider* rztrDamping = nullptr;
  QSlider* rztrPWM = nullptr;
  QSlider* rztrSensi = nullptr;
  QSlider* rztrPPM = nullptr;  // hidden PPM range index
  QCheckBox* ckSoftStart = nullptr;
  QCheckBox* ckInv = nullptr;
  QCheckBox* ckNB = nullptr;
  QCheckBox* ckSSR = nullptr;
  QCheckBox* ckOLpro = nullptr;
  QComboBox* cbbLostPPM = nullptr;
  LevelSpinBox* edtL1Time = nullptr;
  LevelSpinBox* edtL1PWM = nullptr;
  LevelSpinBox* edtL2Time = nullptr;
  LevelSpinBox* edtL2PWM = nullptr;
  LevelSpinBox* edtL3Time = nullptr;
  LevelSpinBox* edtL3PWM = nullptr;

  // Wires each control's change or click event to its handler. context owns
  // the connections.
  void ConnectKind3Handlers(QObject* context);

  void rztrAngleChange();
  void rztrNeutralChange();
  void rztrDampingChange();
  void rztrPWMChange();
  void rztrSensiChange();
  void rztrPPMChange();
  void ckOLproClick();
  void ckNBClick();
  void ckSSRClick();

  void BlockToEditor3(const ParameterBlock& block);
  // Commits the text of the level edits first (the editor's controls are not
  // part of its own state, so this stays const).
  void EditorToBlock3(ParameterBlock& block) const;

 private:
  void SetLevelEditsEnabled(bool enabled);
};
