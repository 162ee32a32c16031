/*
 * Keeps a top-level window's outer frame where a rule wants it, although the frame's size may only
 * be known after the show. An event filter turns show, move, resize, activation and expose events
 * into a snapshot of size, frame and position, and the decision part, which touches no widget
 * itself, answers with a point to move to. The show records the margins it used, and later events
 * are judged against that record.
 */
#include "ui/Placement.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace ui {

QPoint FramePlacement::shown(const Window& window, const QMargins& estimate) {
    placedFramed_ = !window.frame.isNull();
    placedWith_ = placedFramed_ ? window.frame : estimate;
    QPoint corner = rule_(window.client.grownBy(placedWith_));
    // The rule gives a corner for the frame, but an unframed window is moved by its client area.
    // With an estimate of 8 left and 31 top, a corner of (100, 100) becomes (108, 131).
    if (!placedFramed_)
        corner += QPoint(placedWith_.left(), placedWith_.top());
    return corner;
}

std::optional<QPoint> FramePlacement::frameMayHaveChanged(const Window& window) {
    // An estimate that matches the real frame still passes on to the position check, because only
    // a placing with a known frame counts as final.
    if (window.frame.isNull() || (placedFramed_ && window.frame == placedWith_))
        return std::nullopt;
    // Recorded even when no move follows, so that a later drag by the user, with the same frame,
    // is left alone.
    placedFramed_ = true;
    placedWith_ = window.frame;
    const QPoint corner = wanted(window);
    if (window.pos == corner)
        return std::nullopt;
    return corner;
}

bool FramePlacement::inPlace(const Window& window) const {
    return window.frame.isNull() || window.pos == wanted(window);
}

namespace {

QMargins frameOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    // QRect's right and bottom lie one pixel inside the true edge, on both rectangles, so the
    // differences are exact.
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

} // namespace

FramePlacer::FramePlacer(QWidget& window, PlacementRule rule)
    : QObject(&window), window_(window), placement_(std::move(rule)) {
    window.installEventFilter(this);
}

FramePlacement::Window FramePlacer::state() const {
    return {window_.size(), frameOf(window_), window_.pos()};
}

QMargins FramePlacer::estimatedFrame() const {
    if (!window_.parentWidget())
        return {};
    return frameOf(*window_.parentWidget()->window());
}

bool FramePlacer::inPlace() const {
    return placement_.inPlace(state());
}

bool FramePlacer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == &window_ && type == QEvent::Show) {
        // A window given back from the task bar stays where the user left it.
        if (event->spontaneous())
            return false;
        if (!watchingHandle_ && window_.windowHandle()) {
            // The window system tells an expose to the window's handle only.
            window_.windowHandle()->installEventFilter(this);
            watchingHandle_ = true;
        }
        window_.move(placement_.shown(state(), estimatedFrame()));
        return false;
    }
    const bool frameMayHaveChanged =
        watched == &window_
            ? type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate
            : type == QEvent::Expose;
    if (frameMayHaveChanged && window_.isVisible()) {
        // The move may send another Move event through this filter; the frame is recorded by then,
        // so the nested call finds nothing to do.
        if (const std::optional<QPoint> corner = placement_.frameMayHaveChanged(state()))
            window_.move(*corner);
    }
    return false;
}

FramePlacer* centreOnScreenWhenShown(QWidget& window) {
    return new FramePlacer(window, [&window](const QSize& outer) {
        const QScreen* screen = window.screen();
        return screen ? centredIn(screen->availableGeometry(), outer) : window.pos();
    });
}

FramePlacer* setUpFixedDialog(QDialog& dialog, const QString& caption, QSize client) {
    dialog.setWindowTitle(caption);
    // Call before the dialog is shown, since changing the window flags hides a visible window.
    dialog.setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::MSWindowsFixedSizeDialogHint);
    dialog.setFixedSize(client);
    return centreOnScreenWhenShown(dialog);
}

FramePlacer* placeFrameWhenShown(QWidget& window, QPoint corner) {
    return new FramePlacer(window, [corner](const QSize&) { return corner; });
}

} // namespace ui
