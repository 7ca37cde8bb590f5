#pragma once

#include <QApplication>
#include <QString>
#include <functional>

// The application object. An exception that escapes an event handler is
// shown in an error dialog and the program goes on, as the user expects of a
// desktop tool: a file that cannot be opened must not end the session.
class ServoApplication : public QApplication {
 public:
  ServoApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Shows an error to the user. Tests replace it to observe what is shown.
  using ExceptionPresenter = std::function<void(const QString& message)>;
  static void SetExceptionPresenter(ExceptionPresenter presenter);
  static void ShowException(const QString& message);
};
