#pragma once

#include "app/file_dialog.h"

// Stands in for the user at a file dialog: answers with a file name, or
// cancels when the name is empty. It takes no focus, as some platforms'
// dialogs do not.
class ScriptedDialog : public FileDialog {
 public:
  using FileDialog::FileDialog;
  bool Execute(QWidget*) override {
    ++shown;
    indexWhenShown = FilterIndex;
    FileName = answer;
    return !answer.isEmpty();
  }
  QString answer;
  int shown = 0;
  int indexWhenShown = 0;
};
