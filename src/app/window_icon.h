#pragma once

#include <QIcon>
#include <QList>

// The program's icon on its windows: the gear and servo horn of the header
// banner, at the sizes title bars and task bars draw (up to 64 pixels, which
// is 32 on a screen of twice the density). The larger sizes that menus and
// window switchers show come from the installed icon files (the hicolor
// theme on Linux, the programs' own icon on Windows), so the window does not
// decode and hand them to the window system at every start.
QIcon ProgramIcon();

// The sizes the window's icon carries, in pixels.
QList<int> ProgramIconSizes();
