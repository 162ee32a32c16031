#pragma once

#include <QString>

class Dialogs;
class QObject;

// "Temp File Error !!!" for a window that failed to read the sample store while drawing. The box
// comes once the drawing is over: a modal box inside a paint or a reading's processing would run
// the event loop in the middle of it. One box at a time, however many drawings fail meanwhile.
class StoreErrorBox {
public:
    static inline const QString Text = QStringLiteral("Temp File Error !!!");

    // `owner` is the window; the box is not shown once it is gone.
    StoreErrorBox(QObject* owner, Dialogs& dialogs) : owner_(owner), dialogs_(dialogs) {}

    void report();

private:
    QObject* owner_;
    Dialogs& dialogs_;
    bool pending_ = false;
};
