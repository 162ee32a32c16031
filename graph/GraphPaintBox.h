#pragma once

#include <QImage>
#include <QWidget>

// The plotting area. It shows the picture that the window draws into it, with the cursor line
// over it, so moving the cursor or uncovering the window never redraws the trace.
class GraphPaintBox : public QWidget {
    Q_OBJECT

public:
    explicit GraphPaintBox(QWidget* parent = nullptr);

    QImage& picture() { return picture_; }
    const QImage& picture() const { return picture_; }
    void setCursorLine(bool on, int x);
    // The picture with the cursor line, as the screen shows it.
    QImage shown() const;

signals:
    void mouseDown(int x);
    void mouseMove(int x);
    void mouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    bool cursorOn_ = false;
    int cursorX_ = 0;
};
