/*
 * Turns the pipe-separated filter string into Qt name filters and runs a modal QFileDialog,
 * keeping the chosen path in FileName.
 */
#include "app/file_dialog.h"

#include <QFileDialog>

QStringList FileDialog::NameFilters() const {
  const QStringList parts = Filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read as name and pattern pairs, and an odd trailing part is dropped. For "Servo
  // config file(*.svo)|*.svo" the name already ends with "(*.svo)" and is kept whole.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& name = parts[i];
    const QString pattern = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
    // A name that already ends with its pattern is what Qt's dialogs parse.
    filters << (name.endsWith(pattern) ? name : name + QLatin1Char(' ') + pattern);
  }
  return filters;
}

bool FileDialog::Execute(QWidget* owner) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(mode_ == Mode::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(mode_ == Mode::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  const QStringList filters = NameFilters();
  dialog.setNameFilters(filters);
  // An index outside 1 to the number of filters leaves Qt's own first filter selected.
  if (FilterIndex >= 1 && FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[FilterIndex - 1]);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  FileName = dialog.selectedFiles().constFirst();
  return true;
}
