/*
 * Shows a finished picture with a movable cursor line and passes mouse positions on as signals.
 * The window paints into picture(), and paintEvent copies only the exposed part before laying the
 * cursor over it. The cursor never enters the stored picture, so moving it needs no new trace.
 */
#include "graph/GraphPaintBox.h"

#include "graph/GraphPaint.h"
#include "graph/GraphView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

GraphPaintBox::GraphPaintBox(QWidget* parent)
    : QWidget(parent),
      picture_(graphlayout::PlotWidth, graphlayout::PlotHeight, QImage::Format_RGB32) {
    picture_.fill(graphcolours::Background);
    // Qt then skips erasing the background, so paintEvent has to cover the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}
void GraphPaintBox::setCursorLine(bool on, int x) {
    if (on == cursorOn_ && x == cursorX_)
        return;
    // Both the old and the new column need repainting, so this must run before cursorX_ changes.
    update(QRect(cursorX_, 0, 1, height()));
    cursorOn_ = on;
    cursorX_ = x;
    update(QRect(cursorX_, 0, 1, height()));
}

QImage GraphPaintBox::shown() const {
    QImage image = picture_;
    if (cursorOn_) {
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(cursorX_, y, graphcolours::Cursor);
    }
    return image;
}

void GraphPaintBox::paintEvent(QPaintEvent* event) {
    QPainter canvas(this);
    const QRect area = event->rect();
    canvas.drawImage(area.topLeft(), picture_, area);
    if (cursorOn_) {
        canvas.setPen(QPen(graphcolours::Cursor, 0));
        canvas.drawLine(cursorX_, 0, cursorX_, graphlayout::PlotHeight - 1);
    }
}

void GraphPaintBox::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(int(std::floor(event->position().x())));
}

void GraphPaintBox::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMove(int(std::floor(event->position().x())));
}

void GraphPaintBox::mouseReleaseEvent(QMouseEvent*) {
    emit mouseUp();
}
