#pragma once

#include "params/parameter_block.h"

class QCheckBox;
class QLabel;
class QObject;
class QSlider;

// The parameter editor of a kind-4 servo: PWM power, the ProPTL time and
// inversion. As with the kind-3 editor, the main window owns the controls.
class Kind4Editor {
 public:
  QLabel* lbl12 = nullptr;
  QLabel* lbl13 = nullptr;
  QSlider* rztr2 = nullptr;
  QSlider* rztr3 = nullptr;
  QCheckBox* ck1 = nullptr;

  void ConnectKind4Handlers(QObject* context);

  void rztr3Change();
  void rztr2Change();

  void BlockToEditor4(const ParameterBlock& block);
  void EditorToBlock4(ParameterBlock& block) const;
};
