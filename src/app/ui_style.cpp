#include "app/ui_style.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSvgRenderer>

QString UiFontFamily() {
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const QString& wanted : {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")})
      if (families.contains(wanted, Qt::CaseInsensitive)) return wanted;
    return QStringLiteral("Sans Serif");
  }();
  return family;
}

QFont UiFont(int pixelSize, bool bold) {
  QFont font(UiFontFamily());
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QColor FromTColor(std::uint32_t tcolor) {
  return QColor(tcolor & 0xFF, (tcolor >> 8) & 0xFF, (tcolor >> 16) & 0xFF);
}

QPixmap RenderArtwork(const QString& resourcePath, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resourcePath);
  if (renderer.isValid()) {
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  return pixmap;
}
