#pragma once

#include "ui/Pictures.h"

#include <QFrame>
#include <QRect>
#include <QString>

class QColor;
class QPushButton;
class QWidget;

// Small builders for the controls every window lays out by hand.
namespace ui {

// A raised panel with a one-pixel edge.
QFrame* raisedPanel(QWidget* parent, const QRect& geometry);
// An engraved separator: QFrame::VLine or QFrame::HLine.
QFrame* bevel(QWidget* parent, const QRect& geometry, QFrame::Shape shape);
// A push button that shows a 16 x 16 picture and names its command in a tooltip.
QPushButton* pictureButton(QWidget* parent, const QRect& geometry, Pictures::Picture picture,
                           const QString& hint);
void setTextColour(QWidget* widget, const QColor& colour);

} // namespace ui
