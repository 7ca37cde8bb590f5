#include "params/editor/level_spin_box.h"

#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>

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
}

void LevelSpinBox::setUserRange(double minimum, double maximum) {
  userMinimum_ = minimum;
  userMaximum_ = maximum;
}

void LevelSpinBox::setExactValue(double value) {
  if (std::isnan(value)) value = 0.0;
  setValue(std::clamp(value, -kWideBound, kWideBound));
}

QString LevelSpinBox::textFromValue(double value) const {
  return QString::number(value, 'f', 1) + QLatin1Char(' ') + unit_;
}

bool LevelSpinBox::parse(const QString& text, double* value) const {
  QString number = text.trimmed();
  if (number.endsWith(unit_, Qt::CaseInsensitive))
    number.chop(unit_.size());
  number = number.trimmed();
  bool ok = false;
  const double parsed = QLocale::c().toDouble(number, &ok);
  if (ok && std::isfinite(parsed)) {
    *value = parsed;
    return true;
  }
  return false;
}

double LevelSpinBox::valueFromText(const QString& text) const {
  // Untouched text stands for the exact value behind it, not its rounding.
  if (text == textFromValue(value())) return value();
  double parsed = value();
  parse(text, &parsed);
  return parsed;
}

QValidator::State LevelSpinBox::validate(QString& text, int&) const {
  if (text == textFromValue(value())) return QValidator::Acceptable;
  double parsed = 0.0;
  if (parse(text, &parsed)) {
    return parsed >= userMinimum_ && parsed <= userMaximum_
               ? QValidator::Acceptable
               : QValidator::Intermediate;
  }
  // Allow what a user passes through while typing a number.
  static const QString kPartial = QStringLiteral("0123456789.-+ ");
  QString rest = text.trimmed();
  if (rest.endsWith(unit_, Qt::CaseInsensitive)) rest.chop(unit_.size());
  for (const QChar c : rest)
    if (!kPartial.contains(c)) return QValidator::Invalid;
  return QValidator::Intermediate;
}

void LevelSpinBox::fixup(QString& text) const {
  double parsed = 0.0;
  if (parse(text, &parsed))
    text = textFromValue(std::clamp(parsed, userMinimum_, userMaximum_));
  else
    text = textFromValue(value());
}

void LevelSpinBox::stepBy(int steps) {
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
