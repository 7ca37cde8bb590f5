#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// An open or save dialog with a filter list in the form
// "Name(*.ext)|*.ext|...", a one-based filter index and the chosen name.
// Tests replace Execute to stand in for the user.
class FileDialog {
 public:
  enum class Mode { Open, Save };

  FileDialog(Mode mode, QString filter) : mode_(mode), Filter(std::move(filter)) {}
  virtual ~FileDialog() = default;

  // Shows the dialog; true when the user chose a file (then in FileName).
  virtual bool Execute(QWidget* owner);

  // The filter list as Qt's dialogs take it: "Name(*.ext)" entries.
  QStringList NameFilters() const;

 private:
  Mode mode_;

 public:
  QString Filter;
  int FilterIndex = 1;
  QString FileName;
};
