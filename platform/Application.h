#pragma once

#include <QApplication>

#include <functional>

class Dialogs;

// Runs one piece of event handling. An exception that escapes it is shown in the error box and
// swallowed, so the program goes on with the next event. Returns false when it caught one.
bool runGuarded(Dialogs* errorBox, const std::function<void()>& work);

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
