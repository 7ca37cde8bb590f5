#include "app/window_icon.h"

#include "app/ui_style.h"

QList<int> ProgramIconSizes() { return {16, 22, 24, 32, 48, 64}; }

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : ProgramIconSizes()) {
    // Drawn at each size when the program is built; the detailed gear turns
    // to mush below 32 pixels, so the smaller ones are a plainer gear.
    icon.addPixmap(ArtworkPixmap(QStringLiteral("app-icon-%1").arg(size), {size, size}));
  }
  return icon;
}
