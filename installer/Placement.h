#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The position of a window of the given outer size (its frame included) whose right and bottom
// edges stand margin pixels inside those of area.
inline QPoint insideBottomRight(const QRect& area, const QSize& outer, int margin) {
    return {area.x() + area.width() - (outer.width() + margin),
            area.y() + area.height() - (outer.height() + margin)};
}

inline QPoint centredIn(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}
