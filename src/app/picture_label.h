#pragma once

#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class QMouseEvent;
class QPaintEvent;

// One of the program's pictures on a label, decoded when the label is first
// painted: decoding the large pictures before the window appears delayed it,
// and a page that is never shown never needs its picture at all.
class ArtworkLabel : public QLabel {
 public:
  explicit ArtworkLabel(QWidget* parent) : QLabel(parent) {}

  // The picture by its name in ArtworkPixmap(), at the size it was drawn for.
  void setArtwork(const QString& name, QSize size);

  // The picture, decoded now if it has not been painted yet. Through a
  // QLabel pointer, pixmap() stays empty until the first paint.
  QPixmap pixmap();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DecodeArtwork();

  QString artwork_;  // empty once decoded
  QSize artworkSize_;
};

// A picture on the window that reports the mouse to its owner: the header
// and footer move the window when pressed with any button.
class PictureLabel : public ArtworkLabel {
 public:
  explicit PictureLabel(QWidget* parent) : ArtworkLabel(parent) {}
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
