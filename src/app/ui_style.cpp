#include "app/ui_style.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmapCache>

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

namespace {

// Our pictures are all PNG, read by Qt's own reader. Left to guess the
// format, a reader first loads every image plugin on the system (the SVG one
// with the SVG library) to ask whether it knows PNG.
bool LoadPng(QPixmap& pixmap, const QString& path) {
  if (QPixmapCache::find(path, &pixmap)) return true;
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  pixmap = QPixmap::fromImage(reader.read());
  if (pixmap.isNull()) return false;
  QPixmapCache::insert(path, pixmap);
  return true;
}

}  // namespace

QPixmap ArtworkPixmap(const QString& name, QSize size) {
  const QString base = QStringLiteral(":/artwork/") + name;
  QPixmap pixmap;
  if (qGuiApp != nullptr && qGuiApp->devicePixelRatio() > 1.0 &&
      LoadPng(pixmap, base + QStringLiteral("@2x.png")))
    pixmap.setDevicePixelRatio(2.0);
  else
    LoadPng(pixmap, base + QStringLiteral(".png"));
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
