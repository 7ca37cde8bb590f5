#pragma once

#include <QIcon>
#include <QList>

// The program's icon: the gear and servo horn of the header banner, drawn at
// every size a desktop asks for. Task bars and window switchers pick a size.
// Each size is decoded when first asked for.
QIcon ProgramIcon();

// The sizes the icon carries, in pixels.
QList<int> ProgramIconSizes();

// The sizes of an icon up to kLargestIconAtStart, or a null icon if it has
// no larger size: what a window hands the window system as it first appears
// (title bar, task bar, switcher). Decoding and sending the program's two
// large sizes as well held the window's first appearance up by milliseconds;
// the window gives every size once it is mapped.
inline constexpr int kLargestIconAtStart = 64;
QIcon IconAtStart(const QIcon& icon);
