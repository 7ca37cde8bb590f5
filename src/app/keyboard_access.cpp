// The window by keyboard: Tab runs through the shown editor page, then the
// command column, then the log, and round to the page; Ctrl+O, Ctrl+S and
// Ctrl+Q press Open, Save and Exit; the focus starts on the page.
#include "app/keyboard_access.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>

#include "app/main_window.h"

void SetTabChain(std::initializer_list<QWidget*> chain) {
  QWidget* previous = nullptr;
  for (QWidget* widget : chain) {
    if (widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
}

void TForm1::SetUpKeyboardAccess() {
  // The kind-3 page's own order ends with ckInv (editor_pages_layout.cpp).
  // Only the shown page is reached, so the kind-4 page simply follows it.
  // The chain is one block, and Tab from its end comes round to its start.
  SetTabChain({ckInv, rztr3, rztr2, ck1, vgcrnrbtnCornerButton1, vgcrnrbtnCornerButton2,
               vgcrnrbtnCornerButton3, vgcrnrbtnCornerButton4, vgcrnrbtnCornerButton5,
               vgcrnrbtnCornerButton9, vgcrnrbtnCornerButton6, cxm1});

  // A shortcut presses its button, so a disabled button stays disabled.
  const std::pair<QKeySequence, QPushButton*> shortcuts[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_O), vgcrnrbtnCornerButton3},
      {QKeySequence(Qt::CTRL | Qt::Key_S), vgcrnrbtnCornerButton4},
      {QKeySequence(Qt::CTRL | Qt::Key_Q), vgcrnrbtnCornerButton6},
  };
  for (const auto& [keys, button] : shortcuts) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
  }

  // The first control of the page, not the log, has the focus at start.
  cbbLostPPM->setFocus(Qt::OtherFocusReason);
}
