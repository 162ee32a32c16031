#pragma once

#include "core/Measurement.h"
#include "displays/DisplayState.h"

#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QWidget>

class QLabel;

// The current reading as a moving-needle meter over a 120 degree scale.
class TAnalogWindow : public QWidget {
    Q_OBJECT

public:
    // `measurement` is the main window's current reading; the window only reads it.
    explicit TAnalogWindow(const Measurement& measurement, QWidget* parent = nullptr);

    // After each reading while visible: moves the needle and redraws the whole window at once,
    // but only when the value, the unit or the function differs from what was last drawn.
    void UpdateAnalog();

    const ShownTexts& shown() const { return Shown; }
    QPointF needleTip() const { return QPointF(NeedleX, NeedleY); }

    // Handlers, named after their events.
    void FormCreate();
    void FormPaint();

    // Controls, named by role and kind.
    QLabel* Image_Minus;
    QLabel* Image_Plus;
    QLabel* Panel1;
    QLabel* Image14; // degrees Celsius
    QLabel* Image13; // degrees Fahrenheit

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawFace(QPainter& painter);
    const QPixmap& scaleTicksPicture(double scale);
    void showSignAndUnit(QPainter& painter);

    const Measurement& m_;
    // The needle tip as last computed; a repaint without a new reading keeps it.
    double NeedleX = 0;
    double NeedleY = 0;
    ShownTexts Shown;
    QPixmap ticks_;
    QRect ticksOnDevice_;
    double ticksScale_ = 0;
};
