#include "ui/Placement.h"

#include <QEvent>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace ui {

namespace {

QMargins frameOf(const QWidget& window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// Under a window manager the frame is often known only some time after the window is shown, and
// no event says when. Until then the window is placed with the frame of the window it belongs to
// (the same manager draws both), and checked again on the events that follow; once its own frame
// is known or it has been activated the placement stands, so a move by the user is kept.
class ScreenCentring : public QObject {
public:
    explicit ScreenCentring(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            settled_ = false;
            place(estimatedFrame());
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Paint:
        case QEvent::WindowActivate:
            if (!settled_ && window_.isVisible() &&
                (!frameOf(window_).isNull() || event->type() == QEvent::WindowActivate)) {
                settled_ = true;
                if (window_.pos() != wanted(frameOf(window_)))
                    place(frameOf(window_));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMargins estimatedFrame() const {
        const QMargins own = frameOf(window_);
        if (!own.isNull() || !window_.parentWidget())
            return own;
        return frameOf(*window_.parentWidget()->window());
    }

    // The top-left corner of the frame.
    QPoint wanted(const QMargins& frame) const {
        const QScreen* screen = window_.screen();
        if (!screen)
            return window_.pos();
        return centredIn(screen->availableGeometry(), window_.size().grownBy(frame));
    }

    void place(const QMargins& frame) {
        QPoint corner = wanted(frame);
        // While the window's own frame is unknown, move() places its client area.
        if (frameOf(window_).isNull())
            corner += QPoint(frame.left(), frame.top());
        window_.move(corner);
    }

    QWidget& window_;
    bool settled_ = true;
};

} // namespace

void centreOnScreenWhenShown(QWidget& window) {
    new ScreenCentring(window);
}

} // namespace ui
