#pragma once

#include <functional>

class QWindow;

// Handles window-system events, but no user input, until ready() holds or boundMs have passed,
// and tells whether it holds. ready() is asked at once and after each expose, move and resize of
// window. A window manager maps and frames a new window some round trips after show(); what is
// painted before that is lost, and while no events are handled nothing is painted again.
bool waitForWindow(QWindow& window, int boundMs, const std::function<bool()>& ready);
