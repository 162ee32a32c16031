#pragma once

#include <QDialog>

class QFrame;
class QLabel;
namespace ui {
class FramePlacer;
}

// The note that stays on screen while a data file is loaded.
class TLoadWindow : public QDialog {
    Q_OBJECT

public:
    explicit TLoadWindow(QWidget* parent = nullptr);

    // Shows the note and returns once it is painted in its place: the load that follows may
    // block in its first read.
    void showOnScreen();

    // Long enough for any window manager that maps the window at all; one that never does must
    // not stop the load.
    static constexpr int OnScreenBoundMs = 2000;

    QFrame* Panel1;
    QLabel* Label1;

private:
    ui::FramePlacer* placer_;
};
