/*
 * Decodes a named picture for a label only when it is first needed, and passes mouse events to
 * optional callbacks. setArtwork only stores the name and size; the first paint or pixmap() call
 * decodes once, and later calls reuse QLabel's stored pixmap.
 */
#include "app/picture_label.h"

#include <QMouseEvent>
#include <utility>

#include "app/ui_style.h"

void ArtworkLabel::setArtwork(const QString& name, QSize size) {
  artwork_ = name;
  artworkSize_ = size;
  update();
}

QPixmap ArtworkLabel::pixmap() {
  DecodeArtwork();
  return QLabel::pixmap();
}

void ArtworkLabel::paintEvent(QPaintEvent* event) {
  DecodeArtwork();
  QLabel::paintEvent(event);
}

void ArtworkLabel::DecodeArtwork() {
  if (artwork_.isEmpty()) return;
  // exchange empties the name before decoding, so every later paint returns at once.
  const QString name = std::exchange(artwork_, QString());
  QLabel::setPixmap(ArtworkPixmap(name, artworkSize_));
}

void PictureLabel::mousePressEvent(QMouseEvent* event) {
  if (onMouseDown) onMouseDown(event);
  QLabel::mousePressEvent(event);
}

void PictureLabel::mouseMoveEvent(QMouseEvent* event) {
  if (onMouseMove) onMouseMove(event);
  QLabel::mouseMoveEvent(event);
}

void PictureLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (onMouseUp) onMouseUp(event);
  QLabel::mouseReleaseEvent(event);
}

ClickArea::ClickArea(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::PointingHandCursor);
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event) {
  // Fires only for a left-button release inside the area, so dragging off before releasing
  // cancels.
  if (onClick && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    onClick();
  QWidget::mouseReleaseEvent(event);
}
