#pragma once

#include <QIcon>
#include <QList>

// The program's icon: the gear and servo horn of the header banner, drawn at
// every size a desktop asks for. Task bars and window switchers pick a size.
QIcon ProgramIcon();

// The sizes the icon carries, in pixels.
QList<int> ProgramIconSizes();
