#pragma once

class QWidget;

namespace ui {

class FramePlacer;

// Shows `window` and handles the window system's events, but no user input, until the window has
// been painted and stands where `placer` puts it, or boundMs have passed; tells whether it has.
// For a note shown before work that hears no events for a while: a window manager maps and frames
// a new window some round trips after show(), and until it is painted it stays empty on screen;
// were it moved after that, the windows it uncovers would stay unpainted.
bool showPainted(QWidget& window, int boundMs, const FramePlacer* placer = nullptr);

} // namespace ui
