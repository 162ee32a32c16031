#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// A display window as the main window sees it: the window to show and raise, and its refresh
// after each reading. The main window keeps its views as long as it lives, which may be longer
// than the view windows; once a window is destroyed, every call on its view does nothing.
struct ReadingView {
    ReadingView() = default;
    // The refresh runs only while the window lives, so it may reach the window through whatever
    // it captures; anything else it touches must live as long as the window. An empty refresh
    // leaves update empty.
    ReadingView(QWidget* window, std::function<void()> refresh)
        : window(window), update(whileAlive(window, std::move(refresh))) {}

    QPointer<QWidget> window;
    // Made by the constructor, so that no refresh outruns its window.
    std::function<void()> update;

    bool isVisible() const { return window && window->isVisible(); }
    void showAndRaise() const {
        if (!window)
            return;
        window->show();
        window->raise();
        window->activateWindow();
    }

private:
    static std::function<void()> whileAlive(QWidget* window, std::function<void()> refresh) {
        if (!refresh)
            return {};
        return [alive = QPointer<QWidget>(window), refresh = std::move(refresh)] {
            if (alive)
                refresh();
        };
    }
};

struct ReadingViews {
    ReadingView digital;
    ReadingView analog;
    ReadingView list;
    ReadingView graph;
};
