#include "params/editor/level_spin_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <optional>

#include "params/editor_texts.h"

namespace {
// Enough decimals that QDoubleSpinBox's own rounding gives back the same
// double for every value a level can hold (0 to a few hundred).
constexpr int kHeldDecimals = 20;
constexpr double kWideBound = 1e6;
}  // namespace

LevelSpinBox::LevelSpinBox(QWidget* parent, const QString& unit)
    : QDoubleSpinBox(parent), unit_(unit) {
  setLocale(QLocale::c());
  setDecimals(kHeldDecimals);
  setRange(-kWideBound, kWideBound);
  setAlignment(Qt::AlignCenter);
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setProperty("refused", false);
  // The mark of a refused text stays until the user types again.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { setRefused(false); });
}

void LevelSpinBox::setUserRange(double minimum, double maximum) {
  userMinimum_ = minimum;
  userMaximum_ = maximum;
}

void LevelSpinBox::setExactValue(double value) {
  if (std::isnan(value)) value = 0.0;
  setValue(std::clamp(value, -kWideBound, kWideBound));
  // A value from code is what Escape comes back to from now on.
  valueBeforeEditing_ = this->value();
  setRefused(false);
}

QString LevelSpinBox::textFromValue(double value) const {
  return QString::number(value, 'f', 1) + QLatin1Char(' ') + unit_;
}

bool LevelSpinBox::ParseLevel(const QString& text, const QString& unit, double* value) {
  // Qt's trimming (any Unicode space) around the unit; the number itself is
  // read as every front end reads a typed level.
  QString number = text.trimmed();
  if (!unit.isEmpty() && number.endsWith(unit, Qt::CaseInsensitive)) number.chop(unit.size());
  const std::optional<double> parsed = ParseLevelText(number.trimmed().toStdString(), {});
  if (!parsed) return false;
  *value = *parsed;
  return true;
}

bool LevelSpinBox::parse(const QString& text, double* value) const {
  return ParseLevel(text, unit_, value);
}

bool LevelSpinBox::textIsUntouched() const {
  return lineEdit()->text() == textFromValue(value());
}

double LevelSpinBox::valueFromText(const QString& text) const {
  // Untouched text stands for the exact value behind it, not its rounding.
  if (text == textFromValue(value())) return value();
  double parsed = value();
  parse(text, &parsed);
  return parsed;
}

// While the user types, anything may stand in the edit: a text that is no
// number is refused as a whole when it is committed, so no keystroke is
// dropped silently and "1e1" never turns into 11.
QValidator::State LevelSpinBox::validate(QString& text, int&) const {
  if (text == textFromValue(value())) return QValidator::Acceptable;
  double parsed = 0.0;
  if (parse(text, &parsed) && parsed >= userMinimum_ && parsed <= userMaximum_)
    return QValidator::Acceptable;
  return QValidator::Intermediate;
}

void LevelSpinBox::fixup(QString& text) const {
  double parsed = 0.0;
  if (parse(text, &parsed))
    text = textFromValue(std::clamp(parsed, userMinimum_, userMaximum_));
  else
    text = textFromValue(value());
}

bool LevelSpinBox::commitText() {
  if (textIsUntouched()) return true;
  double parsed = 0.0;
  const bool accepted = parse(lineEdit()->text(), &parsed);
  if (accepted) setValue(std::clamp(parsed, userMinimum_, userMaximum_));
  // Show what the edit now holds: the committed number, or the last value.
  lineEdit()->setText(textFromValue(value()));
  setRefused(!accepted);
  if (!accepted) QApplication::beep();
  return accepted;
}

void LevelSpinBox::setRefused(bool refused) {
  if (refused == refused_) return;
  refused_ = refused;
  setProperty("refused", refused);
  // The style sheet marks a refused edit; it reads the property on polish.
  style()->unpolish(this);
  style()->polish(this);
  update();
}

void LevelSpinBox::stepBy(int steps) {
  commitText();  // a step goes on from what the user typed
  // A stepped value is the value the user sees, as if typed.
  double next = value() + steps * singleStep();
  next = std::clamp(next, userMinimum_, userMaximum_);
  next = std::round(next * 10.0) / 10.0;
  setValue(next);
  if (lineEdit()->hasFocus()) selectAll();
}

QAbstractSpinBox::StepEnabled LevelSpinBox::stepEnabled() const {
  if (isReadOnly() || !isEnabled()) return StepNone;
  StepEnabled enabled = StepNone;
  if (value() < userMaximum_) enabled |= StepUpEnabled;
  if (value() > userMinimum_) enabled |= StepDownEnabled;
  return enabled;
}

void LevelSpinBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      commitText();
      break;
    case Qt::Key_Escape:
      if (!textIsUntouched() || value() != valueBeforeEditing_ || refused_) {
        setValue(valueBeforeEditing_);
        lineEdit()->setText(textFromValue(value()));
        setRefused(false);
        selectAll();
        event->accept();
        return;
      }
      break;
    default:
      break;
  }
  QDoubleSpinBox::keyPressEvent(event);
}

void LevelSpinBox::focusInEvent(QFocusEvent* event) {
  valueBeforeEditing_ = value();
  QDoubleSpinBox::focusInEvent(event);
}

void LevelSpinBox::focusOutEvent(QFocusEvent* event) {
  commitText();
  QDoubleSpinBox::focusOutEvent(event);
}
