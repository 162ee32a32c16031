/*
 * Turns a reading and its range into positions on the meter's face. Needle and ticks both go from
 * an angle through pointAt to whole client pixels, so they share one pivot; onDevicePixels then
 * fits a line to the display scale. The labels are placed from fixed coordinates and their own
 * text widths instead.
 */
#include "displays/MeterScale.h"

#include <algorithm>
#include <cmath>

namespace meterscale {

QPointF pointAt(double angle, double radius) {
    return QPointF(PivotX - radius * std::cos(angle), PivotY - radius * std::sin(angle));
}

QPoint rounded(QPointF point) {
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

double needleAngle(const Measurement& m) {
    if (m.FullScale <= 0)
        return ScaleStart;
    if (m.isOverload())
        return ScaleEnd;
    const double shown = std::abs(m.Value / m.PrefixFactor);
    // A reading of 100 in a range of 400 gives 30 + 120 * 0.25 = 60 degrees.
    const double angle = ScaleStart + ScaleSpan * shown / m.FullScale;
    // A zero prefix factor can make the quotient infinite or NaN, which has no whole pixel to
    // round to.
    return std::isfinite(angle) ? angle : ScaleStart;
}

std::array<QLine, 2> needleLines(QPointF tip) {
    const QPoint pivot = rounded(QPointF(PivotX, PivotY));
    return {QLine(pivot, rounded(tip)), QLine(pivot + QPoint(1, 0), rounded(tip + QPointF(1, 0)))};
}

std::vector<Tick> scaleTicks() {
    std::vector<Tick> ticks;
    // Counting in whole degrees keeps the test for long ticks exact and is sure to reach 150.
    for (int degrees = 30; degrees <= 150; degrees += 3) {
        const double angle = degrees * DegreeFactor;
        const bool major = degrees % 30 == 0;
        ticks.push_back({rounded(pointAt(angle, TickInner)),
                         rounded(pointAt(angle, major ? TickMajorOuter : TickMinorOuter)), major});
    }
    return ticks;
}

DeviceLine onDevicePixels(const QLine& line, double scale) {
    const long devicePixels = std::max(1L, std::lround(scale));
    const auto snapped = [scale, devicePixels](QPoint point) {
        // A line one device pixel wide is drawn by the thin-line rasteriser, which lights the
        // pixel at a whole coordinate; a wider one is filled as an outline, which covers the
        // pixels whose centres it holds.
        const auto onPixels = [devicePixels](double device) {
            return devicePixels > 1 && devicePixels % 2 ? std::floor(device) + 0.5
                                                        : std::round(device);
        };
        return QPointF(onPixels(point.x() * scale), onPixels(point.y() * scale)) / scale;
    };
    // At scale 1.5 the pen is 2 device pixels, 1.33 client pixels, and x = 35 moves from 52.5 to
    // 53, which is 35.33.
    return {QLineF(snapped(line.p1()), snapped(line.p2())), devicePixels / scale};
}

QString fractionLabel(double value) {
    const long tenths = std::lround(value * 10);
    // The sign is written separately because -5 / 10 is 0 and would lose it: -0.5 keeps its minus
    // this way.
    const long whole = std::labs(tenths);
    QString text = QStringLiteral("%1%2.%3")
                       .arg(tenths < 0 ? QStringLiteral("-") : QString(),
                            QString::number(whole / 10), QString::number(whole % 10))
                       .rightJustified(5, QLatin1Char(' '));
    // Cutting after the padding leaves "  2.0" as "  2", so whole numbers keep their leading
    // spaces.
    const int point = text.indexOf(QLatin1String(".0"));
    if (point >= 0)
        text.remove(point, 2);
    return text;
}

std::vector<PlacedText> scaleLabels(qint16 fullScale, int clientWidth,
                                    const std::function<int(const QString&)>& textWidth) {
    if (fullScale <= 0)
        return {};
    const QString full = QString::number(fullScale);
    const QString half = fractionLabel(fullScale / 2.0);
    return {
        {QStringLiteral("0"), QPoint(35, 120)},
        {full, QPoint(clientWidth - textWidth(full) - 3, 120)},
        {half, QPoint(155 - textWidth(half) / 2, 10)},
        {fractionLabel(fullScale / 4.0), QPoint(60, 30)},
        {fractionLabel(fullScale * 0.75), QPoint(230, 30)},
    };
}

} // namespace meterscale
