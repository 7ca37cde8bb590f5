// The yardstick for bench_startup: a bare Qt Widgets window of the program's
// size, shown as the program shows its own, and nothing else.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Bare window");
  window.setFixedSize(748, 635);
  window.show();
  return app.exec();
}
