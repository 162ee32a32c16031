#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// A display window as the main window sees it: the window to show and raise, and its refresh
// after each reading.
struct ReadingView {
    QPointer<QWidget> window;
    std::function<void()> update;

    bool isVisible() const { return window && window->isVisible(); }
    void showAndRaise() const {
        if (!window)
            return;
        window->show();
        window->raise();
        window->activateWindow();
    }
};

struct ReadingViews {
    ReadingView digital;
    ReadingView analog;
    ReadingView list;
    ReadingView graph;
};
