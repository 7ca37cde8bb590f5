#include "app/window_icon.h"

#include "app/ui_style.h"

QList<int> ProgramIconSizes() { return {16, 22, 24, 32, 48, 64, 128, 256}; }

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : ProgramIconSizes()) {
    // The detailed gear turns to mush below 32 pixels; a plainer one stays clear.
    const QString artwork = size < 32 ? QStringLiteral(":/artwork/app-icon-small.svg")
                                      : QStringLiteral(":/artwork/app-icon.svg");
    icon.addPixmap(RenderArtwork(artwork, {size, size}));
  }
  return icon;
}
