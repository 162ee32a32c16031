#pragma once

#include "core/Measurement.h"
#include "displays/DisplayState.h"

#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRegion>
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
    // Everything but the needle, in the order of a whole paint, at the display scale.
    void drawFace(QPainter& painter);
    void drawNeedle(QPainter& painter);
    void drawOverNeedle(QPainter& painter);
    const QPixmap& scaleTicksPicture(double scale);
    void drawSignAndUnit(QPainter& painter);
    void showSignAndUnit();
    // A needle that crosses none of what is drawn over it (but the band, which hides it
    // anyway) is the same drawn over the kept face as beneath it.
    QRegion needleArea() const;
    QRegion overNeedle() const;
    const QPixmap& keptFace(double scale);
    void copyExposedFace(QPainter& painter, const QPixmap& face);

    const Measurement& m_;
    // The needle tip as last computed; a repaint without a new reading keeps it.
    double NeedleX = 0;
    double NeedleY = 0;
    ShownTexts Shown;
    QPixmap ticks_;
    QRect ticksOnDevice_;
    double ticksScale_ = 0;
    // The face only changes with the range, the function, the palette and the scale; drawn anew
    // at each reading it cost most of the window's repaint (its texts are laid out every time).
    QPixmap face_;
    QRegion overNeedle_;
    QRegion exposed_; // by the paint event under way
    struct FaceKey {
        double scale = 0;
        qint16 fullScale = 0;
        QString function;
        qint64 palette = 0;
        bool operator==(const FaceKey& other) const {
            return scale == other.scale && fullScale == other.fullScale &&
                   function == other.function && palette == other.palette;
        }
    } faceKey_;
    FaceKey faceKeyAt(double scale) const;
};
