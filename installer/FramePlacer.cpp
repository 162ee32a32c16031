#include "installer/FramePlacer.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

// The frame the window manager gave the last window seen framed. Its dialogs get the same one,
// so a dialog not framed yet is placed as it will be, instead of jumping once its frame comes.
QMargins lastFrame;

} // namespace

FramePlacer::FramePlacer(QWidget& window, Rule rule)
    : QObject(&window), window_(window), rule_(std::move(rule)) {
    window_.installEventFilter(this);
}

void FramePlacer::place() {
    placedFor_ = outerSize();
    placedFramed_ = framed();
    window_.move(rule_(placedFor_));
}

bool FramePlacer::inPlace() const {
    return !framed() || window_.frameGeometry().topLeft() == rule_(outerSize());
}

bool FramePlacer::framed() const {
    return window_.frameGeometry() != window_.geometry();
}

QSize FramePlacer::outerSize() const {
    const QRect frame = window_.frameGeometry();
    const QRect client = window_.geometry();
    if (framed()) {
        // Learnt here, where every placement looks.
        lastFrame = QMargins(client.left() - frame.left(), client.top() - frame.top(),
                             frame.right() - client.right(), frame.bottom() - client.bottom());
        return frame.size();
    }
    if (window_.windowFlags() & Qt::FramelessWindowHint)
        return frame.size();
    return client.size().grownBy(lastFrame);
}

// Which of these events first comes after the window manager has framed the window differs
// between managers, so the frame is looked at on each.
bool FramePlacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Show && window_.windowHandle())
        window_.windowHandle()->installEventFilter(this);
    // The window handle's moves come before the widget knows of them.
    const QEvent::Type type = event->type();
    const bool frameMayHaveChanged = watched == &window_
                                         ? type == QEvent::Move || type == QEvent::Resize
                                         : type == QEvent::Expose;
    if (frameMayHaveChanged && placedFor_.isValid() && window_.isVisible() &&
        (outerSize() != placedFor_ || (!placedFramed_ && framed())))
        place();
    return false;
}
