/*
 * Runs the main window's event loop. An exception from building the window or from the loop goes
 * to the error dialog.
 */
#include <exception>

#include "app/main_window.h"
#include "app/servo_application.h"

int main(int argc, char** argv) {
  ServoApplication app(argc, argv);
  try {
    TForm1 form;
    form.show();
    app.exec();
  } catch (const std::exception& error) {
    ServoApplication::ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    ServoApplication::ShowException(QString());
  }
  return 0;
}
