/*
 * Wires the two kind-4 sliders so that each change rewrites its label: rztr3 shows PWM power as a
 * percentage, rztr2 the ProPTL time in seconds. The connections belong to context.
 */
#include "params/editor/kind4_editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QSlider>

#include "params/editor_texts.h"

void Kind4Editor::ConnectKind4Handlers(QObject* context) {
  QObject::connect(rztr3, &QSlider::valueChanged, context, [this] { rztr3Change(); });
  QObject::connect(rztr2, &QSlider::valueChanged, context, [this] { rztr2Change(); });
}

void Kind4Editor::rztr3Change() {
  lbl13->setText(QString::fromStdString(PwmLabelText(rztr3->value())));
}

void Kind4Editor::rztr2Change() {
  lbl12->setText(QString::fromStdString(ProPtlLabelText(rztr2->value())));
}
