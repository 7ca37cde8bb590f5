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

// Renders one of the program's SVG pictures at exactly the given size.
QPixmap RenderArtwork(const QString& resourcePath, QSize size);
