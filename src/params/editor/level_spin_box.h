#pragma once

#include <QDoubleSpinBox>
#include <QString>

// A spin edit for the overload levels. It holds the exact floating-point
// value that code gives it and only displays it with one decimal, so a block
// value such as 8.466 s goes back to the servo as it came. Its bounds limit
// only what the user types or steps to; a value set from code outside them is
// kept as it is.
class LevelSpinBox : public QDoubleSpinBox {
 public:
  // unit is appended to the number: "S" gives "1.5 S".
  LevelSpinBox(QWidget* parent, const QString& unit);

  // The bounds the user is held to (QDoubleSpinBox's own range stays wide).
  void setUserRange(double minimum, double maximum);
  double userMinimum() const { return userMinimum_; }
  double userMaximum() const { return userMaximum_; }

  // Sets the exact value, unrounded and unclamped.
  void setExactValue(double value);
  double exactValue() const { return value(); }

  QString textFromValue(double value) const override;
  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
  void stepBy(int steps) override;

 protected:
  StepEnabled stepEnabled() const override;

 private:
  bool parse(const QString& text, double* value) const;

  QString unit_;
  double userMinimum_ = 0.0;
  double userMaximum_ = 0.0;
};
