/*
 * Switches the application's cursor flash time between 0 and the value read at construction. A
 * single-shot timer sets the 0; an event filter on the application puts the value back on input
 * and restarts the timer. If the desktop's own value is not positive, the timer never starts and
 * nothing is changed.
 */
#include "ui/CursorBlink.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CursorBlinkTimeout::CursorBlinkTimeout(QObject* parent)
    : QObject(parent), flashTimeMs_(QGuiApplication::styleHints()->cursorFlashTime()) {
    timer_.setSingleShot(true);
    timer_.setInterval(TimeoutMs);
    timer_.callOnTimeout(this, &CursorBlinkTimeout::stopBlinking);
    if (flashTimeMs_ > 0)
        timer_.start();
    QCoreApplication::instance()->installEventFilter(this);
}

CursorBlinkTimeout::~CursorBlinkTimeout() {
    // The flash time belongs to the whole application and would stay at 0 after this object is
    // gone.
    if (!blinking() && flashTimeMs_ > 0)
        QGuiApplication::styleHints()->setCursorFlashTime(flashTimeMs_);
}

void CursorBlinkTimeout::stopBlinking() {
    timer_.stop();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

bool CursorBlinkTimeout::blinking() const {
    return QGuiApplication::styleHints()->cursorFlashTime() > 0;
}

bool CursorBlinkTimeout::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::Wheel:
        if (flashTimeMs_ > 0) {
            if (!blinking())
                QGuiApplication::styleHints()->setCursorFlashTime(flashTimeMs_);
            // Starting a running timer begins its full interval again.
            timer_.start();
        }
        break;
    default:
        break;
    }
    return false;
}
