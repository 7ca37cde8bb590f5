// The window by keyboard: where the focus starts, where Tab and Shift+Tab
// take it, the log that passes it on, the shortcuts, and the command buttons
// pressed by Space and Enter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "params/editor/level_spin_box.h"
#include "scripted_dialog.h"

namespace {

// Checks keyboard handling of the main window: the first focus, the Tab and Shift+Tab order across
// both pages, the command column and the log, the Ctrl shortcuts, and Space or Enter on a focused
// button. SetUp replaces both file dialogs with ScriptedDialog objects, whose shown count tells
// whether a command ran. It then shows and activates the window, because focus and key events need
// an active window. ExpectTabPairs walks each listed pair in both directions.
class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    auto open = std::make_unique<ScriptedDialog>(FileDialog::Mode::Open, form.dlgOpen1->Filter);
    auto save = std::make_unique<ScriptedDialog>(FileDialog::Mode::Save, form.dlgSave1->Filter);
    openDialog = open.get();
    saveDialog = save.get();
    form.dlgOpen1 = std::move(open);
    form.dlgSave1 = std::move(save);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  static QWidget* Focused() { return QApplication::focusWidget(); }
  // The returned pointer points into a single static string, so it is valid only until the next
  // call.
  static const char* Name(QWidget* widget) {
    static std::string name;
    name = widget ? widget->objectName().toStdString() : std::string("(none)");
    return name.c_str();
  }

  // Each pair is checked both ways: Tab from the first reaches the second,
  // Shift+Tab from the second comes back to the first.
  void ExpectTabPairs(const std::vector<std::pair<QWidget*, QWidget*>>& pairs) {
    for (const auto& [from, to] : pairs) {
      // TabFocusReason places focus as Tab would. The ASSERT stops at a widget that refuses focus
      // before its Tab step is judged.
      from->setFocus(Qt::TabFocusReason);
      ASSERT_EQ(Focused(), from) << Name(from) << " takes no focus";
      QTest::keyClick(Focused(), Qt::Key_Tab);
      EXPECT_EQ(Focused(), to) << "Tab from " << Name(from) << " reached " << Name(Focused());
      to->setFocus(Qt::TabFocusReason);
      QTest::keyClick(Focused(), Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(Focused(), from) << "Shift+Tab from " << Name(to) << " reached "
                                 << Name(Focused());
    }
  }

  TForm1 form;
  ScriptedDialog* openDialog = nullptr;
  ScriptedDialog* saveDialog = nullptr;
};

TEST_F(Keyboard, FocusStartsOnTheFirstControlOfThePage) {
  EXPECT_EQ(Focused(), form.cbbLostPPM) << Name(Focused());
}

// The kind-3 page in its own order; the hidden PPM range bar and the group
// box take no focus and are passed over.
TEST_F(Keyboard, Kind3PageTabOrderWithTheLevelsEnabled) {
  // Checking ckOLpro enables the six level edits so they join the chain. The hidden rztrPPM and
  // the group box never appear in it.
  form.ckOLpro->setChecked(true);
  TForm1& f = form;
  ExpectTabPairs({
      {f.cbbLostPPM, f.rztrSensi},
      {f.rztrSensi, f.rztrPWM},
      {f.rztrPWM, f.rztrNeutral},
      {f.rztrNeutral, f.rztrDamping},
      {f.rztrDamping, f.rztrAngle},
      {f.rztrAngle, f.edtL3Time},
      {f.edtL3Time, f.edtL3PWM},
      {f.edtL3PWM, f.edtL2Time},
      {f.edtL2Time, f.edtL2PWM},
      {f.edtL2PWM, f.edtL1Time},
      {f.edtL1Time, f.edtL1PWM},
      {f.edtL1PWM, f.ckSSR},
      {f.ckSSR, f.ckSoftStart},
      {f.ckSoftStart, f.ckOLpro},
      {f.ckOLpro, f.ckNB},
      {f.ckNB, f.ckInv},
      {f.ckInv, f.vgcrnrbtnCornerButton1},
  });
}

TEST_F(Keyboard, DisabledLevelsArePassedOver) {
  ASSERT_FALSE(form.ckOLpro->isChecked());
  // With ckOLpro unchecked the level edits are disabled, so Tab from rztrAngle goes straight to
  // ckSSR.
  ExpectTabPairs({{form.rztrAngle, form.ckSSR}});
}

TEST_F(Keyboard, CommandColumnThenLogThenBackToThePage) {
  TForm1& f = form;
  // Default sits between UPF and Exit. After Exit comes the log cxm1, and from there Tab wraps to
  // the page's first control.
  ExpectTabPairs({
      {f.vgcrnrbtnCornerButton1, f.vgcrnrbtnCornerButton2},
      {f.vgcrnrbtnCornerButton2, f.vgcrnrbtnCornerButton3},
      {f.vgcrnrbtnCornerButton3, f.vgcrnrbtnCornerButton4},
      {f.vgcrnrbtnCornerButton4, f.vgcrnrbtnCornerButton5},
      {f.vgcrnrbtnCornerButton5, f.vgcrnrbtnCornerButton9},
      {f.vgcrnrbtnCornerButton9, f.vgcrnrbtnCornerButton6},
      {f.vgcrnrbtnCornerButton6, f.cxm1},
      {f.cxm1, f.cbbLostPPM},
  });
}

TEST_F(Keyboard, DisabledDefaultIsPassedOver) {
  form.vgcrnrbtnCornerButton9->setEnabled(false);
  // With Default disabled, UPF and Exit become direct neighbours.
  ExpectTabPairs({{form.vgcrnrbtnCornerButton5, form.vgcrnrbtnCornerButton6}});
}

TEST_F(Keyboard, Kind4PageTabOrder) {
  form.cxpgcntrl1->setCurrentWidget(form.cxtbsht4);
  TForm1& f = form;
  // On the kind-4 page, the step from the log enters at rztr3 instead of cbbLostPPM.
  ExpectTabPairs({
      {f.rztr3, f.rztr2},
      {f.rztr2, f.ck1},
      {f.ck1, f.vgcrnrbtnCornerButton1},
      {f.cxm1, f.rztr3},
  });
}

TEST_F(Keyboard, TabLeavesTheLogWhichStaysEditable) {
  form.cxm1->setFocus(Qt::MouseFocusReason);
  form.cxm1->moveCursor(QTextCursor::End);
  // Tab at the end of the log moves the focus on rather than inserting a tab, so the text stays
  // V0.48. Typing afterwards still edits the log.
  QTest::keyClick(form.cxm1, Qt::Key_Tab);
  EXPECT_EQ(form.cxm1->toPlainText(), "V0.48");
  EXPECT_NE(Focused(), form.cxm1);

  form.cxm1->setFocus(Qt::MouseFocusReason);
  QTest::keyClicks(form.cxm1, QStringLiteral(" note"));
  EXPECT_EQ(form.cxm1->toPlainText(), "V0.48 note");
}

TEST_F(Keyboard, ShortcutsPressOpenSaveAndExit) {
  // From a control of the page, with no Enter pressed anywhere.
  form.rztrAngle->setFocus();
  // Ctrl+O and Ctrl+S each show only their own dialog, and Ctrl+Q then hides the window as Exit
  // does.
  QTest::keyClick(Focused(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(openDialog->shown, 1);
  EXPECT_EQ(saveDialog->shown, 0);
  QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saveDialog->shown, 1);
  EXPECT_EQ(openDialog->shown, 1);
  ASSERT_TRUE(form.isVisible());
  QTest::keyClick(Focused(), Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(Keyboard, ShortcutsWorkFromALevelEditAndTheLog) {
  form.ckOLpro->setChecked(true);
  // Ctrl+S from a level edit and from the log each show the save dialog once, and the log receives
  // no character.
  for (QWidget* start : std::initializer_list<QWidget*>{form.edtL2Time, form.cxm1}) {
    start->setFocus();
    QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier);
  }
  EXPECT_EQ(saveDialog->shown, 2);
  EXPECT_EQ(form.cxm1->toPlainText(), "V0.48");
}

TEST_F(Keyboard, SpaceAndEnterPressAFocusedButton) {
  struct Case {
    const char* name;
    Qt::Key key;
  };
  const Case cases[] = {{"Space", Qt::Key_Space}, {"Return", Qt::Key_Return},
                        {"keypad Enter", Qt::Key_Enter}};
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.vgcrnrbtnCornerButton3->setFocus(Qt::TabFocusReason);
    // Space, Return and keypad Enter each press the Open button once, so the expected count rises
    // by one per key.
    QTest::keyClick(form.vgcrnrbtnCornerButton3, c.key);
    EXPECT_EQ(openDialog->shown, ++expected);
  }
}

TEST_F(Keyboard, ADisabledButtonIgnoresItsShortcut) {
  form.vgcrnrbtnCornerButton4->setEnabled(false);
  // A disabled Save button ignores its shortcut, so its dialog is never shown.
  QTest::keyClick(Focused(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(saveDialog->shown, 0);
}

}  // namespace
