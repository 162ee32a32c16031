/*
 * Draws one rectangle in a one-pixel outline, with or without a fill.
 */
#include "graph/GraphShape.h"

#include <QPainter>

GraphShape::GraphShape(QWidget* parent) : QWidget(parent) {}

void GraphShape::setColours(const QColor& outline, const QColor& fill) {
    outline_ = outline;
    fill_ = fill;
    update();
}

void GraphShape::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    canvas.setPen(QPen(outline_, 0));
    canvas.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
    // The outline would otherwise fall one pixel outside the widget on the right and bottom.
    canvas.drawRect(rect().adjusted(0, 0, -1, -1));
}
