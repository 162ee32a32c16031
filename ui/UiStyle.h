#pragma once

#include <QFont>
#include <QLabel>

namespace ui {

// The windows give font sizes as character heights in pixels.
inline QFont arialPixels(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A label repaints and tells the accessibility layer on every setText, even with the same text;
// readings arrive many times a second with mostly unchanged texts.
inline void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

// Showing a shown picture or hiding a hidden one still costs a pass through QWidget's checks;
// the pictures beside the readings are asked on every reading. Only for widgets shown or hidden
// explicitly before, as these are from the start.
inline void setVisibleIfChanged(QWidget* widget, bool visible) {
    if (widget->isHidden() == visible)
        widget->setVisible(visible);
}

} // namespace ui
