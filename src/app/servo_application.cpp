#include "app/servo_application.h"

#include <QMessageBox>
#include <QStyleFactory>
#include <exception>

#include "app/window_icon.h"
#include "cipher/txaes.h"

namespace {

void ShowErrorDialog(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

ServoApplication::ExceptionPresenter& Presenter() {
  static ServoApplication::ExceptionPresenter presenter = ShowErrorDialog;
  return presenter;
}

}  // namespace

ServoApplication::ServoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Program Software"));
  setApplicationDisplayName(QStringLiteral("Program Software"));
  // One look on every desktop; the window draws its own dark theme on top.
  setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Every window of the program, and the task bar, show the program's icon.
  setWindowIcon(ProgramIcon());
  // The cipher's one error message is a modal box with an OK button.
  TXAes::SetErrorHook([](const std::string& caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
  });
}

bool ServoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowException(QString());
  }
  return false;
}

void ServoApplication::SetExceptionPresenter(ExceptionPresenter presenter) {
  Presenter() = presenter ? std::move(presenter) : ExceptionPresenter(ShowErrorDialog);
}

void ServoApplication::ShowException(const QString& message) { Presenter()(message); }
