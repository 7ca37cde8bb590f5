// Builds the two parameter editor pages: kind 3 with the full set of
// controls, kind 4 with PWM power, ProPTL and inversion.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QStyledItemDelegate>

#include "app/keyboard_access.h"
#include "app/main_window.h"
#include "app/picture_label.h"
#include "app/ui_style.h"
#include "params/editor/level_spin_box.h"
#include "params/editor_values.h"

// The controls' ranges are the editor model's, which the page in the
// browser and servoctl hold values to as well.
using namespace control_range;

namespace {

// Creates a label owned by parent, so Qt deletes it with the page. The object name lets findChild
// and style-sheet selectors reach it, and the label is placed by absolute geometry, not by a
// layout.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& place, const QString& text,
                  const QFont& font) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(place);
  label->setFont(font);
  return label;
}

// The range is set before the value because QSlider clamps the value to the current range. With
// the default 0 to 99, setting 100 first would leave 99, and widening the range afterwards would
// not bring it back. Ticks are off, and a caller that wants them, like rztrPPM, sets them
// afterwards.
QSlider* MakeTrackBar(QWidget* parent, const char* name, const QRect& place, int minimum,
                      int maximum, int position) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(QLatin1String(name));
  bar->setGeometry(place);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  bar->setTickPosition(QSlider::NoTicks);
  return bar;
}

// The caption is read as Latin-1 text.
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QRect& place, const char* caption) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(QLatin1String(name));
  box->setGeometry(place);
  return box;
}

// Sets the unit, range and step before the starting value, and leaves the edit disabled until
// other code enables it.
LevelSpinBox* MakeLevelEdit(QWidget* parent, const char* name, const QRect& place,
                            const QString& unit, double minimum, double maximum, double step,
                            double value) {
  auto* edit = new LevelSpinBox(parent, unit);
  edit->setObjectName(QLatin1String(name));
  edit->setGeometry(place);
  edit->setUserRange(minimum, maximum);
  edit->setSingleStep(step);
  edit->setExactValue(value);
  edit->setEnabled(false);
  return edit;
}

}  // namespace

// Creates the kind-3 page as a child of the editor stack and adds it there. The constructor runs
// this before BuildKind4Page, so this page is added first. Every control is placed at fixed
// coordinates on the 761 by 353 page.
void TForm1::BuildKind3Page() {
  cxtbsht1 = new QWidget(cxpgcntrl1);
  cxtbsht1->setObjectName(QStringLiteral("cxtbsht1"));
  cxpgcntrl1->addWidget(cxtbsht1);
  QWidget* page = cxtbsht1;

  // The background picture is stretched over the whole page.
  img4 = new ArtworkLabel(page);
  img4->setObjectName(QStringLiteral("img4"));
  img4->setGeometry(0, 0, 761, 353);
  img4->setScaledContents(true);
  img4->setArtwork(QStringLiteral("page"), {761, 353});

  // A clickable strip at the top of the page. The constructor hands its clicks to img8Click, which
  // opens build_settings::kSocialUrl.
  img8 = new ClickArea(page);
  img8->setObjectName(QStringLiteral("img8"));
  img8->setGeometry(448, 0, 161, 41);

  const QFont plain = UiFont(11, false);
  cxlbl1 = MakeLabel(page, "cxlbl1", {184, 0, 120, 17}, QStringLiteral("Basic Parameter"),
                     UiFont(13, true));
  // The caption stays hidden, but FormCreate gives the other captions this same 13-point bold
  // font.
  cxlbl1->setVisible(false);
  lbl1 = MakeLabel(page, "lbl1", {280, 8, 200, 17}, QString(), plain);
  lbl1->setVisible(false);

  // Each row pairs an empty label with a slider at x 208. The starting positions 22, 0, 50, 100
  // and 1 are only build-time values, and FormCreate runs each slider's change handler once after
  // the build.
  lbl2 = MakeLabel(page, "lbl2", {48, 40, 158, 17}, QString(), plain);
  rztrAngle = MakeTrackBar(page, "rztrAngle", {208, 40, 132, 25}, AngleMin, AngleMax, 22);
  lbl6 = MakeLabel(page, "lbl6", {48, 67, 158, 17}, QString(), plain);
  rztrNeutral = MakeTrackBar(page, "rztrNeutral", {208, 65, 132, 25}, NeutralMin, NeutralMax, 0);
  lbl4 = MakeLabel(page, "lbl4", {48, 94, 158, 17}, QString(), plain);
  rztrDamping = MakeTrackBar(page, "rztrDamping", {208, 90, 132, 25}, DampingMin, DampingMax, 50);
  lbl3 = MakeLabel(page, "lbl3", {48, 125, 158, 17}, QString(), plain);
  rztrPWM = MakeTrackBar(page, "rztrPWM", {208, 121, 132, 25}, PwmMin, PwmMax, 100);
  lbl5 = MakeLabel(page, "lbl5", {48, 157, 158, 17}, QString(), plain);
  rztrSensi = MakeTrackBar(page, "rztrSensi", {208, 155, 132, 25}, SensitivityMin, SensitivityMax, 1);

  // The PPM range slider is hidden and takes no focus, so SetTabChain below passes over it even
  // though it is listed.
  rztrPPM = MakeTrackBar(page, "rztrPPM", {352, 4, 100, 25}, PpmRangeMin, PpmRangeMax, 0);
  rztrPPM->setTickPosition(QSlider::TicksBelow);
  rztrPPM->setFocusPolicy(Qt::NoFocus);
  rztrPPM->setVisible(false);

  ckSoftStart = MakeCheckBox(page, "ckSoftStart", {360, 48, 115, 17}, "Soft Start");
  ckInv = MakeCheckBox(page, "ckInv", {360, 72, 115, 17}, "Inversion");
  ckNB = MakeCheckBox(page, "ckNB", {360, 96, 115, 17}, "Narrow Band");
  ckSSR = MakeCheckBox(page, "ckSSR", {360, 120, 115, 17}, "SANWA SSR");

  lbl7 = MakeLabel(page, "lbl7", {360, 168, 177, 17}, QStringLiteral("Lose PPM Protection"), plain);
  cbbLostPPM = new QComboBox(page);
  cbbLostPPM->setObjectName(QStringLiteral("cbbLostPPM"));
  cbbLostPPM->setGeometry(360, 184, 177, 23);
  cbbLostPPM->setEditable(false);
  // The item order fixes the indices: 0 is Release, 1 is Keep Position and 2 is Go Neutral
  // Position. Index 0 is selected at start.
  cbbLostPPM->addItems({QStringLiteral("Release"), QStringLiteral("Keep Position"),
                        QStringLiteral("Go Neutral Position")});
  cbbLostPPM->setCurrentIndex(0);
  // The default delegate of a combo's list ignores the style sheet's item
  // rules, which mark the hovered and the selected item in the dark theme.
  cbbLostPPM->setItemDelegate(new QStyledItemDelegate(cbbLostPPM));

  ckOLpro = MakeCheckBox(page, "ckOLpro", {48, 208, 249, 17}, "Over Load Protection");

  const QString seconds = QStringLiteral("S");
  const QString percent = QStringLiteral("%");
  lbl8 = MakeLabel(page, "lbl8", {48, 232, 70, 17}, QStringLiteral("Level 1: "), plain);
  // The starting levels are 1.5 s at 60 %, 5 s at 40 % and 10.5 s at 29 %. All three time edits
  // share one range and step, and so do all three percent edits.
  edtL1Time = MakeLevelEdit(page, "edtL1Time", {120, 228, 81, 21}, seconds, LevelSecondsMin, LevelSecondsMax, LevelSecondsStep, 1.5);
  edtL1PWM = MakeLevelEdit(page, "edtL1PWM", {216, 228, 81, 21}, percent, LevelPwmMin, LevelPwmMax, LevelPwmStep, 60);
  lbl9 = MakeLabel(page, "lbl9", {48, 256, 70, 17}, QStringLiteral("Level 2: "), plain);
  edtL2Time = MakeLevelEdit(page, "edtL2Time", {120, 252, 81, 21}, seconds, LevelSecondsMin, LevelSecondsMax, LevelSecondsStep, 5);
  edtL2PWM = MakeLevelEdit(page, "edtL2PWM", {216, 252, 81, 21}, percent, LevelPwmMin, LevelPwmMax, LevelPwmStep, 40);
  lbl10 = MakeLabel(page, "lbl10", {48, 280, 70, 17}, QStringLiteral("Level 3: "), plain);
  edtL3Time = MakeLevelEdit(page, "edtL3Time", {120, 276, 81, 21}, seconds, LevelSecondsMin, LevelSecondsMax, LevelSecondsStep, 10.5);
  edtL3PWM = MakeLevelEdit(page, "edtL3PWM", {216, 276, 81, 21}, percent, LevelPwmMin, LevelPwmMax, LevelPwmStep, 29);

  cxgrpbx2 = new QGroupBox(QStringLiteral("  Servo Information  "), page);
  cxgrpbx2->setObjectName(QStringLiteral("cxgrpbx2"));
  cxgrpbx2->setGeometry(360, 216, 201, 81);
  // Only the servo name is set bold here. FormCreate later copies this 12-point bold font to
  // cxlblManuf and cxlblFirm, so all three end up alike despite the plain font given below.
  cxlblServoName = MakeLabel(cxgrpbx2, "cxlblServoName", {8, 16, 190, 16},
                             QStringLiteral("Servo Name: "), UiFont(12, true));
  cxlblManuf = MakeLabel(cxgrpbx2, "cxlblManuf", {8, 36, 190, 16}, QStringLiteral("Manufacture: "),
                         plain);
  cxlblFirm = MakeLabel(cxgrpbx2, "cxlblFirm", {8, 56, 190, 16}, QStringLiteral("Firmware: "), plain);

  // The hidden PPM range bar and the group box take no focus; Tab passes them.
  SetTabChain({cbbLostPPM, rztrSensi, rztrPWM, rztrPPM, rztrNeutral, rztrDamping, rztrAngle,
               edtL3Time, edtL3PWM, edtL2Time, edtL2PWM, edtL1Time, edtL1PWM, cxgrpbx2, ckSSR,
               ckSoftStart, ckOLpro, ckNB, ckInv});
}

// Builds the kind-4 page the same way and adds it to the editor stack after the kind-3 page.
// Unlike img4, its background img9 is not set to scale its contents.
void TForm1::BuildKind4Page() {
  cxtbsht4 = new QWidget(cxpgcntrl1);
  cxtbsht4->setObjectName(QStringLiteral("cxtbsht4"));
  cxpgcntrl1->addWidget(cxtbsht4);
  QWidget* page = cxtbsht4;

  img9 = new ArtworkLabel(page);
  img9->setObjectName(QStringLiteral("img9"));
  img9->setGeometry(0, 0, 761, 353);
  img9->setArtwork(QStringLiteral("page"), {761, 353});

  const QFont bold = UiFont(13, true);
  const QFont identity = UiFont(12, false);
  lbl13 = MakeLabel(page, "lbl13", {64, 53, 158, 16}, QStringLiteral("PWM Power:"), bold);
  // PWM power starts at 100 and ProPTL at 60, each within its own kind-4 range.
  rztr3 = MakeTrackBar(page, "rztr3", {224, 49, 153, 32}, Kind4PwmMin, Kind4PwmMax, 100);
  lbl12 = MakeLabel(page, "lbl12", {64, 88, 158, 16}, QStringLiteral("ProPTL:"), bold);
  rztr2 = MakeTrackBar(page, "rztr2", {224, 80, 153, 25}, ProPtlMin, ProPtlMax, 60);
  ck1 = MakeCheckBox(page, "ck1", {64, 136, 115, 17}, "Inversion");
  ck1->setFont(bold);

  cxgrpbx4 = new QGroupBox(QStringLiteral("Servo Information"), page);
  cxgrpbx4->setObjectName(QStringLiteral("cxgrpbx4"));
  cxgrpbx4->setGeometry(64, 168, 185, 81);
  // The box and its title are bold, while the labels below set their own 12-point plain font.
  cxgrpbx4->setFont(bold);
  // Name and date lie on the page, lined up with the firmware label inside the box.
  cxlbl5 = MakeLabel(page, "cxlbl5", {72, 184, 175, 16}, QStringLiteral("Servo Name: "), identity);
  cxlbl6 = MakeLabel(page, "cxlbl6", {72, 204, 175, 16}, QStringLiteral("Manufacture: "), identity);
  // At (8, 56) inside the box, this label sits at page position (72, 224). It continues the column
  // of cxlbl5 at y 184 and cxlbl6 at y 204 in steps of 20.
  cxlbl7 = MakeLabel(cxgrpbx4, "cxlbl7", {8, 56, 170, 16}, QStringLiteral("Firmware: "), identity);
}
