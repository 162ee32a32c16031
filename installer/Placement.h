#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Positions are those of a window's frame, the window manager's border and title included, as
// QWidget::move() takes them; sizes are the frame's outer size.

// The position of a window whose right and bottom edges stand margin pixels inside those of
// area.
inline QPoint insideBottomRight(const QRect& area, const QSize& outer, int margin) {
    return {area.x() + area.width() - (outer.width() + margin),
            area.y() + area.height() - (outer.height() + margin)};
}

inline QPoint centredIn(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}

// Centred over owner, then pushed back inside area where that would leave it; a window larger
// than area keeps its top-left corner on screen.
inline QPoint centredOver(const QRect& owner, const QSize& outer, const QRect& area) {
    QPoint at = centredIn(owner, outer);
    at.setX(qMax(area.x(), qMin(at.x(), area.x() + area.width() - outer.width())));
    at.setY(qMax(area.y(), qMin(at.y(), area.y() + area.height() - outer.height())));
    return at;
}
