#pragma once

#include <QFont>

// The installer's typeface, sized by its character height in pixels.
inline QFont arialFont(int pixelHeight, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
