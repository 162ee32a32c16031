#pragma once

#include "core/Measurement.h"
#include "displays/DisplayState.h"

#include <QWidget>

#include <functional>

class QLabel;

// The point size of the value: the window's 50 points, or for a value too wide for the room left
// of the unit box the largest smaller size at which it fits, so no digit is hidden under the box
// (at least MinValuePointSize, which any reply fits). `widthAt` gives the value's width in pixels
// at a point size.
constexpr int ValuePointSize = 50;
constexpr int MinValuePointSize = 8;
int digitalValuePointSize(int roomPixels, const std::function<int(int pointSize)>& widthAt);

// The current reading in large blue characters, with its unit or degree picture beside it.
class TDigitalWindow : public QWidget {
    Q_OBJECT

public:
    // `measurement` is the main window's current reading; the window only reads it.
    explicit TDigitalWindow(const Measurement& measurement, QWidget* parent = nullptr);

    // After each reading while visible: redraws the whole window at once, but only when the
    // value, the unit or the function differs from what was last drawn.
    void UpdateDigital();

    const ShownTexts& shown() const { return Shown; }

    // Handlers, named after their events.
    void FormCreate();
    void FormPaint();
    void FormResize();

    // Controls, named by role and kind.
    QLabel* Panel1;
    QLabel* Image15; // degrees Celsius
    QLabel* Image16; // degrees Fahrenheit

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showUnit(const UnitBox& box);

    const Measurement& m_;
    ShownTexts Shown;
};
