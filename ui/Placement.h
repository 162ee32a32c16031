#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace ui {

// The top-left corner that centres a window of the given outer size (its frame included) in area.
inline QPoint centredIn(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}

// Centres the top-level window on its screen, frame included, every time it is shown. A window
// manager may add the frame only after the window is on screen; the window is placed again when
// the frame it was placed with changes while it is shown, but a move by the user stands.
void centreOnScreenWhenShown(QWidget& window);

} // namespace ui
