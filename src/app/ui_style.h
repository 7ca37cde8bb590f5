#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <cstdint>

// Arial where the system has it, else the metric-compatible Liberation Sans,
// so that every caption keeps the width the layout was made for.
QString UiFontFamily();
QFont UiFont(int pixelSize, bool bold);

// Colours in the layout are given as 0x00BBGGRR values.
QColor FromTColor(std::uint32_t tcolor);

// One of the program's pictures (its name in src/app/resources, without
// ".svg") at the given size, which is the size it was drawn for. On a screen
// of more than one device pixel per pixel it is the picture drawn at twice
// the size.
QPixmap ArtworkPixmap(const QString& name, QSize size);
