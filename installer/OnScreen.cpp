/*
 * Blocks in a nested event loop until a caller's condition on a window holds or a time limit runs
 * out. An event filter on the window has the condition asked again and ends the loop once it is
 * met.
 */
#include "installer/OnScreen.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

namespace {

class WindowWatch : public QObject {
public:
    WindowWatch(QWindow& window, QEventLoop& loop, const std::function<bool()>& ready)
        : loop_(loop), ready_(ready) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        // Asked after the event has had its effect: a window is exposed, or has moved, only once
        // its own handler has run.
        if (type == QEvent::Expose || type == QEvent::Move || type == QEvent::Resize)
            QTimer::singleShot(0, &loop_, [this] {
                // The loop is the timer's context, so a check still pending when the wait ends is
                // dropped with it and does not reach the destroyed watch.
                if (ready_())
                    loop_.quit();
            });
        return false;
    }

private:
    QEventLoop& loop_;
    const std::function<bool()>& ready_;
};

} // namespace

bool waitForWindow(QWindow& window, int boundMs, const std::function<bool()>& ready) {
    if (ready())
        return true;
    QEventLoop loop;
    WindowWatch watch(window, loop, ready);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The time limit ends the loop too, so the condition is asked once more.
    return ready();
}
