#pragma once

#include <QApplication>

#include <functional>

class Dialogs;

// Runs one piece of event handling. An exception that escapes it is shown in the error box and
// swallowed, so the program goes on with the next event. Returns false when it caught one.
bool runGuarded(Dialogs* errorBox, const std::function<void()>& work);

// Connects a signal to a handler that may throw. The handler runs under runGuarded, so what it
// throws reaches the error box and never unwinds through Qt (undefined for a slot called by a
// signal). The signal's arguments are not passed on.
template <typename Sender, typename Signal, typename Receiver>
QMetaObject::Connection connectGuarded(Dialogs* errorBox, Sender* sender, Signal signal,
                                       Receiver* receiver, void (Receiver::*handler)()) {
    return QObject::connect(sender, signal, receiver, [errorBox, receiver, handler] {
        runGuarded(errorBox, [receiver, handler] { (receiver->*handler)(); });
    });
}

template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Dialogs* errorBox, Sender* sender, Signal signal,
                                       const QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context,
                            [errorBox, handler] { runGuarded(errorBox, handler); });
}

// The application object: every event is dispatched under runGuarded, so no exception ever
// unwinds through Qt's event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    void setErrorBox(Dialogs* dialogs) { errorBox_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Dialogs* errorBox_ = nullptr;
};
