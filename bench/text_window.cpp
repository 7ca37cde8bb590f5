// A second yardstick for bench_startup: the bare window with one line of
// text and one button. Text brings in the font system (fontconfig, FreeType,
// HarfBuzz) and the first caption brings up the accessibility bridge; every
// window with words on it pays for both, the bare window for neither.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("Window with text");
  window.setFixedSize(748, 635);
  QLabel label("Servo Name:", &window);
  label.move(20, 20);
  QPushButton button("Read", &window);
  button.move(20, 60);
  window.show();
  return app.exec();
}
