#pragma once

#include <QDoubleSpinBox>
#include <QString>

// A spin edit for the overload levels. It holds the exact floating-point
// value that code gives it and only displays it with one decimal, so a block
// value such as 8.466 s goes back to the servo as it came. Its bounds limit
// only what the user types or steps to; a value set from code outside them is
// kept as it is.
//
// Typed text becomes the value only when it is committed: by Enter, by the
// focus leaving, by a step, or by commitText() (which whatever reads the edit
// calls first). A number may use "." or "," as its decimal separator; any
// other text is refused: the edit shows its last value again and is marked
// as refused until the next edit. Escape brings back the value the edit held
// before the user started editing it.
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

  // Takes the text the edit shows as its value, exactly as Enter would.
  // Returns false when the text was refused.
  bool commitText();
  bool isRefused() const { return refused_; }

  QString textFromValue(double value) const override;
  double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
  void stepBy(int steps) override;

  // Reads a typed level: an optional sign, digits with at most one "." or
  // "," and the unit, if any. Nothing else is a number here ("1e1" is not).
  static bool ParseLevel(const QString& text, const QString& unit, double* value);

 protected:
  StepEnabled stepEnabled() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool parse(const QString& text, double* value) const;
  bool textIsUntouched() const;
  void setRefused(bool refused);

  QString unit_;
  double userMinimum_ = 0.0;
  double userMaximum_ = 0.0;
  double valueBeforeEditing_ = 0.0;
  bool refused_ = false;
};
