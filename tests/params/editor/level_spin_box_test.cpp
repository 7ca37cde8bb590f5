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
  // The unit "S" is shown after the number. The user range of 0 to 10.5 and the 0.2 step apply to
  // every test.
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
  // The exact 8.466 is kept and only the display rounds to 8.5.
  EXPECT_EQ(edit.text(), "8.5 S");
}

TEST_F(LevelEdit, KeepsAValueOutsideItsBoundsFromCode) {
  // setExactValue does not clamp: 20.4 and -1.25 stay as given, and only user input is held to the
  // bounds.
  edit.setExactValue(200 * 0.102);
  EXPECT_EQ(edit.exactValue(), 200 * 0.102);
  EXPECT_EQ(edit.text(), "20.4 S");
  edit.setExactValue(-1.25);
  EXPECT_EQ(edit.exactValue(), -1.25);
}

TEST_F(LevelEdit, UntouchedTextLeavesTheValueAlone) {
  const double value = 83 * 0.102;
  edit.setExactValue(value);
  // Reinterpreting or losing focus while the text still shows 8.5 must not replace the exact 8.466
  // with the displayed value.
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
  // A typed value is stored as parsed, without snapping it to the 0.2 step grid, and the unit may
  // be present or missing.
  EXPECT_EQ(edit.exactValue(), 3.7);
  edit.findChild<QLineEdit*>()->setText(QStringLiteral("0.9"));
  edit.interpretText();
  EXPECT_EQ(edit.exactValue(), 0.9);
}

TEST_F(LevelEdit, TypedValueBeyondTheBoundsIsHeldToThem) {
  edit.findChild<QLineEdit*>()->setText(QStringLiteral("12 S"));
  // Typed 12 is beyond the upper bound of 10.5, so it is held to 10.5.
  edit.interpretText();
  EXPECT_EQ(edit.exactValue(), 10.5);
}

TEST_F(LevelEdit, StepsStayWithinTheBoundsAndOnTheShownDecimal) {
  edit.setExactValue(10.4);
  edit.stepBy(1);
  EXPECT_EQ(edit.exactValue(), 10.5);
  edit.setExactValue(20.4);
  edit.stepBy(-1);
  // Stepping down from 20.4 clamps to the upper bound rather than landing on 20.2.
  EXPECT_EQ(edit.exactValue(), 10.5);
  edit.setExactValue(1.5);
  edit.stepBy(1);
  EXPECT_EQ(edit.exactValue(), 1.7);  // not 1.7000000000000002
  edit.setExactValue(0.1);
  edit.stepBy(-1);
  // 0.1 - 0.2 goes below zero and clamps to the lower bound of 0.
  EXPECT_EQ(edit.exactValue(), 0.0);
}

// Typing goes through the key events, as the user's does; Enter is left to
// each test.
void Type(LevelSpinBox& edit, const QString& text) {
  // Selecting all first makes the typed keys replace the current text instead of inserting into
  // it.
  edit.findChild<QLineEdit*>()->selectAll();
  QTest::keyClicks(&edit, text);
}

TEST_F(LevelEdit, EitherDecimalSeparatorIsANumber) {
  struct Case {
    const char* name;
    const char* typed;
    double value;
  };
  const Case cases[] = {
      {"comma", "2,5", 2.5},
      {"point", "2.5", 2.5},
      {"comma with the unit", "7,25 S", 7.25},
      {"lower-case unit, no space", "3,3s", 3.3},
      {"leading comma", ",5", 0.5},
      {"trailing point", "4.", 4.0},
      {"plain integer", "6", 6.0},
      {"comma beyond the bounds is held to them", "12,5", 10.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit.setExactValue(1.5);
    Type(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(&edit, Qt::Key_Enter);
    EXPECT_EQ(edit.exactValue(), c.value);
    // The text after Enter is exactly what textFromValue renders for the parsed value, and the
    // refused mark stays clear.
    EXPECT_EQ(edit.text(), edit.textFromValue(c.value));
    EXPECT_FALSE(edit.isRefused());
  }
}

TEST_F(LevelEdit, TextThatIsNoNumberIsRefusedVisibly) {
  const char* const cases[] = {"abc", "1e1", "2,5,1", "1.2.3", "1,2.3", "--1", "0x10",
                               "inf", "nan", "1 000", "S", ""};
  for (const char* typed : cases) {
    SCOPED_TRACE(typed);
    const double before = 83 * 0.102;  // exact, not what the edit shows
    edit.setExactValue(before);
    Type(edit, QString::fromLatin1(typed));
    // An empty case types no keys, so Backspace clears the selected text to give the empty string.
    if (*typed == '\0') QTest::keyClick(&edit, Qt::Key_Backspace);
    // Every keystroke stands: nothing is dropped on the way.
    EXPECT_EQ(edit.findChild<QLineEdit*>()->text(), QString::fromLatin1(typed));
    QTest::keyClick(&edit, Qt::Key_Return);
    // A refused text restores both the exact value from before and its one-decimal display. It
    // also sets the refused property.
    EXPECT_EQ(edit.exactValue(), before);
    EXPECT_EQ(edit.text(), "8.5 S");
    EXPECT_TRUE(edit.isRefused());
    EXPECT_EQ(edit.property("refused"), QVariant(true));
  }
  // The mark goes with the next keystroke.
  QTest::keyClick(&edit, Qt::Key_3);
  EXPECT_FALSE(edit.isRefused());
  EXPECT_EQ(edit.property("refused"), QVariant(false));
}

TEST_F(LevelEdit, CommitTakesTheTextAsEnterWould) {
  struct Case {
    const char* typed;
    double value;
    bool accepted;
  };
  // commitText reports whether the text was a number. "11" counts as accepted even though it is
  // held to 10.5, while "x" is refused and keeps 1.5.
  const Case cases[] = {{"3,3", 3.3, true}, {"11", 10.5, true}, {"x", 1.5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    edit.setExactValue(1.5);
    Type(edit, QString::fromLatin1(c.typed));
    EXPECT_EQ(edit.exactValue(), 1.5);  // typing alone changes nothing
    EXPECT_EQ(edit.commitText(), c.accepted);
    EXPECT_EQ(edit.exactValue(), c.value);
    EXPECT_EQ(edit.text(), edit.textFromValue(c.value));
  }
}

TEST_F(LevelEdit, FocusLeavingCommitsTheText) {
  edit.setExactValue(1.5);
  Type(edit, QStringLiteral("9,9"));
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(&edit, &out);
  // Losing focus commits the typed text just as Enter does.
  EXPECT_EQ(edit.exactValue(), 9.9);
}

TEST_F(LevelEdit, AStepGoesOnFromTheTypedValue) {
  edit.setExactValue(1.5);
  Type(edit, QStringLiteral("2,5"));
  QTest::keyClick(&edit, Qt::Key_Up);
  // The step starts from the uncommitted typed 2.5, giving 2.7, not from the stored 1.5.
  EXPECT_EQ(edit.exactValue(), 2.7);
}

TEST_F(LevelEdit, EscapeBringsBackTheValueFromBeforeEditing) {
  const double before = 83 * 0.102;
  edit.setExactValue(before);
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  // The FocusIn event starts an editing visit, and Escape returns to the value held at that
  // moment.
  QCoreApplication::sendEvent(&edit, &in);

  Type(edit, QStringLiteral("4"));
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(edit.text(), "8.5 S");
  EXPECT_EQ(edit.exactValue(), before);

  // Committed and stepped values of this visit are undone too.
  Type(edit, QStringLiteral("4"));
  QTest::keyClick(&edit, Qt::Key_Enter);
  QTest::keyClick(&edit, Qt::Key_Up);
  // Typed 4 is committed with Enter and stepped up by 0.2 to 4.2. Escape still returns to 8.466,
  // so every change made during the visit is undone.
  ASSERT_EQ(edit.exactValue(), 4.2);
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_EQ(edit.exactValue(), before);
  EXPECT_EQ(edit.text(), "8.5 S");

  // And so is the mark of a refused text.
  Type(edit, QStringLiteral("x"));
  QTest::keyClick(&edit, Qt::Key_Enter);
  ASSERT_TRUE(edit.isRefused());
  QTest::keyClick(&edit, Qt::Key_Escape);
  EXPECT_FALSE(edit.isRefused());
  EXPECT_EQ(edit.exactValue(), before);
}

TEST_F(LevelEdit, ValidationWhileTyping) {
  struct Case {
    const char* text;
    QValidator::State state;
  };
  // Nothing is Invalid: a keystroke is never swallowed; what is no number
  // waits as Intermediate and is refused when committed.
  const Case cases[] = {{"5.5 S", QValidator::Acceptable}, {"5,5", QValidator::Acceptable},
                        {"11 S", QValidator::Intermediate}, {"abc", QValidator::Intermediate},
                        {"1e1", QValidator::Intermediate}};
  for (const Case& c : cases) {
    QString text = QString::fromLatin1(c.text);
    int pos = 0;
    EXPECT_EQ(edit.validate(text, pos), c.state) << c.text;
  }
}

}  // namespace
