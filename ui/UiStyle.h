#pragma once

#include <QFont>

namespace ui {

// The windows give font sizes as character heights in pixels.
inline QFont arialPixels(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace ui
