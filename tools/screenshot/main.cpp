// Renders the main window as it looks after start into DIR/main-window.png.
// Usage: window-screenshot DIR
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "app/main_window.h"
#include "app/servo_application.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window-screenshot DIR\n");
    return 1;
  }
  ServoApplication app(argc, argv);
  const QString dir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "cannot create %s\n", argv[1]);
    return 1;
  }
  TForm1 form;
  form.show();
  QApplication::processEvents();
  const QString path = QDir(dir).filePath(QStringLiteral("main-window.png"));
  if (!form.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  std::printf("%s\n", qPrintable(path));
  return 0;
}
