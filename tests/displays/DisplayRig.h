/*
 * Builds readings, brings windows on screen and measures what they painted. A test shows a window
 * with showExposed, turns it into an image with rendered and passes that to inkBounds with one of
 * the colour predicates.
 */
#pragma once

#include "core/Measurement.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QWidget>
#include <QtTest>

#include <functional>

// Counts the paint events a window receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* window) : window_(window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Paint)
            ++count;
        // False lets the event travel on, so the window still paints while it is counted.
        return false;
    }

private:
    QWidget* window_;
};

inline Measurement reading(const QString& function, const QString& valueText,
                           const QString& unitText, double value = 0, qint16 fullScale = -1,
                           double prefixFactor = 1) {
    Measurement m;
    m.FunctionCode = function;
    m.ValueText = valueText;
    m.UnitText = unitText;
    m.Value = value;
    m.PrefixFactor = prefixFactor;
    m.FullScale = fullScale;
    return m;
}

// A blend such as (128, 128, 255) fails on red, so smoothed glyph edges fall outside the measured
// ink.
inline bool isBlue(QRgb c) {
    return qBlue(c) > 160 && qRed(c) < 100 && qGreen(c) < 100;
}
inline bool isBlack(QRgb c) {
    return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60;
}
inline bool isWhite(QRgb c) {
    return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
}

// The bounding box of the pixels inside `area` that `ink` accepts; empty if there are none.
inline QRect inkBounds(const QImage& image, const QRect& area,
                       const std::function<bool(QRgb)>& ink) {
    QRect bounds;
    // Clipping keeps image.pixel in range; an area wholly outside the image gives an empty
    // rectangle and no loop turns.
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (ink(image.pixel(x, y)))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

inline QImage rendered(QWidget& window) {
    QCoreApplication::processEvents();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// QVERIFY leaves by a plain return, hence the void result.
inline void showExposed(QWidget& window) {
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
}
