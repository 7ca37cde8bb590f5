#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

class QMouseEvent;

// A picture on the window that reports the mouse to its owner: the header
// and footer move the window when pressed with any button.
class PictureLabel : public QLabel {
 public:
  explicit PictureLabel(QWidget* parent) : QLabel(parent) {}
  std::function<void(QMouseEvent*)> onMouseDown;
  std::function<void(QMouseEvent*)> onMouseMove;
  std::function<void(QMouseEvent*)> onMouseUp;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A transparent area over a picture that reacts to a click.
class ClickArea : public QWidget {
 public:
  explicit ClickArea(QWidget* parent);
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};
