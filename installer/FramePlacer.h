#pragma once

#include <QObject>
#include <QSize>

#include <functional>

class QWidget;

// Puts a window where its rule says, counting the frame the window manager adds. Under X11 the
// frame exists only once the manager has taken the window, some events after show(), so the
// window is placed again whenever its outer size changes; a move by the user (same size) is
// left alone.
class FramePlacer : public QObject {
public:
    // The frame's position for the frame's outer size.
    using Rule = std::function<QPoint(const QSize& outer)>;

    FramePlacer(QWidget& window, Rule rule);

    void place();
    // Whether the frame stands where the rule puts it; also true for a window without a frame,
    // since the window system may never give it one.
    bool inPlace() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame's size, or the size it will have once the window manager has framed it.
    QSize outerSize() const;
    bool framed() const;

    QWidget& window_;
    Rule rule_;
    QSize placedFor_;
    bool placedFramed_ = false;
};
