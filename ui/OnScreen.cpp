#include "ui/OnScreen.h"

#include "ui/Placement.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ui {

namespace {

class PaintWatch : public QObject {
public:
    PaintWatch(QWidget& window, QEventLoop& loop, const FramePlacer* placer)
        : window_(window), loop_(loop), placer_(placer) {
        window.installEventFilter(this);
        if (window.windowHandle())
            window.windowHandle()->installEventFilter(this);
    }

    bool ready() const { return painted_ && (!placer_ || placer_->inPlace()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // The window's handle is sent paints too, which it passes on only once it is exposed.
        if (watched == &window_ && type == QEvent::Paint)
            painted_ = true;
        // Asked once the event has had its effect: the paint has reached the screen, the move
        // has been taken.
        if (type == QEvent::Paint || type == QEvent::Expose || type == QEvent::Move ||
            type == QEvent::Resize)
            QTimer::singleShot(0, &loop_, [this] {
                if (ready())
                    loop_.quit();
            });
        return false;
    }

private:
    QWidget& window_;
    QEventLoop& loop_;
    const FramePlacer* placer_;
    bool painted_ = false;
};

} // namespace

bool showPainted(QWidget& window, int boundMs, const FramePlacer* placer) {
    QEventLoop loop;
    // Created first, so that the watch sees the handle's expose.
    window.winId();
    PaintWatch watch(window, loop, placer);
    window.show();
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    if (!watch.ready())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return watch.ready();
}

} // namespace ui
