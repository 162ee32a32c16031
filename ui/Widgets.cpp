#include "ui/Widgets.h"

#include <QPalette>
#include <QPushButton>

namespace ui {

QFrame* raisedPanel(QWidget* parent, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

QFrame* bevel(QWidget* parent, const QRect& geometry, QFrame::Shape shape) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry);
    return line;
}

QPushButton* pictureButton(QWidget* parent, const QRect& geometry, Pictures::Picture picture,
                           const QString& hint) {
    auto* button = new QPushButton(parent);
    button->setGeometry(geometry);
    button->setIcon(Pictures::icon(picture, QSize(16, 16)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    return button;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace ui
