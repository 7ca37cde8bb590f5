// The level edits hold the exact value code gives them and show one decimal;
// their bounds hold only the user.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include "params/editor/level_spin_box.h"

namespace {

class LevelEdit : public ::testing::Test {
 protected:
  LevelEdit() : edit(nullptr, QStringLiteral("S")) {
    edit.setUserRange(0, 10.5);
    edit.setSingleStep(0.2);
    edit.show();
  }
  LevelSpinBox edit;
};

TEST_F(LevelEdit, HoldsTheExactValueAndShowsOneDecimal) {
  const double value = 83 * 0.102;  // 8.466 s
  edit.setExactValue(value);
  EXPECT_EQ(edit.exactValue(), value);
  EXPECT_EQ(edit.text(), "8.5 S");
}

TEST_F(LevelEdit, KeepsAValueOutsideItsBoundsFromCode) {
  edit.setExactValue(200 * 0.102);
  EXPECT_EQ(edit.exactValue(), 200 * 0.102);
  EXPECT_EQ(edit.text(), "20.4 S");
  edit.setExactValue(-1.25);
  EXPECT_EQ(edit.exactValue(), -1.25);
}

TEST_F(LevelEdit, UntouchedTextLeavesTheValueAlone) {
  const double value = 83 * 0.102;
  edit.setExactValue(value);
  edit.interpretText();
  EXPECT_EQ(edit.exactValue(), value);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&edit, &out);
  EXPECT_EQ(edit.exactValue(), value);

  edit.setExactValue(20.4);  // out of bounds, still untouched
  edit.interpretText();
  EXPECT_EQ(edit.exactValue(), 20.4);
}

TEST_F(LevelEdit, TypedValueIsTakenAsWritten) {
  edit.findChild<QLineEdit*>()->setText(QStringLiteral("3.7 S"));
  edit.interpretText();
  EXPECT_EQ(edit.exactValue(), 3.7);
  edit.findChild<QLineEdit*>()->setText(QStringLiteral("0.9"));
  edit.interpretText();
  EXPECT_EQ(edit.exactValue(), 0.9);
}

TEST_F(LevelEdit, TypedValueBeyondTheBoundsIsHeldToThem) {
  edit.findChild<QLineEdit*>()->setText(QStringLiteral("12 S"));
  edit.interpretText();
  EXPECT_EQ(edit.exactValue(), 10.5);
}

TEST_F(LevelEdit, StepsStayWithinTheBoundsAndOnTheShownDecimal) {
  edit.setExactValue(10.4);
  edit.stepBy(1);
  EXPECT_EQ(edit.exactValue(), 10.5);
  edit.setExactValue(20.4);
  edit.stepBy(-1);
  EXPECT_EQ(edit.exactValue(), 10.5);
  edit.setExactValue(1.5);
  edit.stepBy(1);
  EXPECT_EQ(edit.exactValue(), 1.7);  // not 1.7000000000000002
  edit.setExactValue(0.1);
  edit.stepBy(-1);
  EXPECT_EQ(edit.exactValue(), 0.0);
}

TEST_F(LevelEdit, GarbageIsRejected) {
  QString text = QStringLiteral("abc");
  int pos = 0;
  EXPECT_EQ(edit.validate(text, pos), QValidator::Invalid);
  text = QStringLiteral("5.5 S");
  EXPECT_EQ(edit.validate(text, pos), QValidator::Acceptable);
  text = QStringLiteral("11 S");
  EXPECT_EQ(edit.validate(text, pos), QValidator::Intermediate);
}

}  // namespace
