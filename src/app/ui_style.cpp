#include "app/ui_style.h"

#include <QFontDatabase>
#include <QGuiApplication>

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

QPixmap ArtworkPixmap(const QString& name, QSize size) {
  const QString base = QStringLiteral(":/artwork/") + name;
  QPixmap pixmap;
  if (qGuiApp != nullptr && qGuiApp->devicePixelRatio() > 1.0 &&
      pixmap.load(base + QStringLiteral("@2x.png")))
    pixmap.setDevicePixelRatio(2.0);
  else
    pixmap.load(base + QStringLiteral(".png"));
  if (pixmap.isNull()) {
    pixmap = QPixmap(size);
    pixmap.fill(Qt::transparent);
  } else if (pixmap.deviceIndependentSize().toSize() != size) {
    const qreal ratio = pixmap.devicePixelRatio();
    pixmap = pixmap.scaled(size * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(ratio);
  }
  return pixmap;
}
