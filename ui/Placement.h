#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>

class QDialog;
class QString;
class QWidget;

namespace ui {

// The top-left corner that centres a window of the given outer size (its frame included) in area.
inline QPoint centredIn(const QRect& area, const QSize& outer) {
    return {area.x() + (area.width() - outer.width()) / 2,
            area.y() + (area.height() - outer.height()) / 2};
}

// Where a window's frame goes: its top-left corner for the frame's outer size.
using PlacementRule = std::function<QPoint(const QSize& outer)>;

// The placing of one window, decided from what the window system has told so far. A window
// manager frames a window some events after it is shown, and whether that comes before or after
// the window is activated differs from one opening to the next. Until the frame is known the
// window is placed with an estimate of it; once the window's own frame is known, and whenever it
// changes, the window is placed again by it. A move by the user (same frame) stands.
class FramePlacement {
public:
    // What the window system reports of a window: its client size, its frame (null while not
    // known) and its position as QWidget::pos() gives it.
    struct Window {
        QSize client;
        QMargins frame;
        QPoint pos;
    };

    explicit FramePlacement(PlacementRule rule) : rule_(std::move(rule)) {}

    // The window is being shown; `estimate` stands in for a frame not known yet. Gives the
    // point for QWidget::move(), which places the frame once it is known and the client area
    // before that.
    QPoint shown(const Window& window, const QMargins& estimate);
    // After anything that may come with a new frame (a move, a resize, an expose, the
    // activation): the point for QWidget::move(), or none when the window stays.
    std::optional<QPoint> frameMayHaveChanged(const Window& window);
    // Whether the frame stands where the rule puts it. A window whose frame is not known counts
    // as placed: a window system may never tell one.
    bool inPlace(const Window& window) const;

private:
    QPoint wanted(const Window& window) const { return rule_(window.client.grownBy(window.frame)); }

    PlacementRule rule_;
    QMargins placedWith_;
    bool placedFramed_ = false;
};

// Places a top-level window by `rule`, frame included, every time the program shows it.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, PlacementRule rule);

    bool inPlace() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FramePlacement::Window state() const;
    // The frame of the window this one belongs to: the same window manager draws both.
    QMargins estimatedFrame() const;

    QWidget& window_;
    FramePlacement placement_;
    bool watchingHandle_ = false;
};

// Centres the top-level window on its screen, frame included, every time it is shown.
FramePlacer* centreOnScreenWhenShown(QWidget& window);

// A dialog with a caption, a fixed client size and a border that does not resize, centred on its
// screen whenever it is shown.
FramePlacer* setUpFixedDialog(QDialog& dialog, const QString& caption, QSize client);

// Keeps the top-left corner of the window's frame at `corner` when the program shows it.
FramePlacer* placeFrameWhenShown(QWidget& window, QPoint corner);

} // namespace ui
