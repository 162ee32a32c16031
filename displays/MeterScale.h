#pragma once

#include "core/Measurement.h"

#include <QLine>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <vector>

// Geometry of the analog meter's face, in client pixels with y downwards. Angles run from the low
// end of the scale at the lower left (30 degrees) over straight up (90) to full scale at the lower
// right (150).
namespace meterscale {

inline constexpr double PivotX = 155;
inline constexpr double PivotY = 175;
inline constexpr double NeedleLength = 142;
inline constexpr double TickInner = 125;
inline constexpr double TickMinorOuter = 135;
inline constexpr double TickMajorOuter = 145;

inline constexpr double DegreeFactor = 0.017453292519943295;
inline constexpr double ScaleStart = 0.5235987755982989;
inline constexpr double ScaleSpan = 2.0943951023931957;
inline constexpr double ScaleEnd = 2.6179938779932854;

// The point at `angle` (radians) and `radius` from the pivot.
QPointF pointAt(double angle, double radius);

// Half a pixel and more goes to the next whole pixel, away from zero.
QPoint rounded(QPointF point);

// The needle's angle for a reading: proportional to the displayed number's magnitude over the
// range, not limited at full scale; the full-scale end for an overload; the low end without a
// range. A number too large to place also leaves the needle at rest.
double needleAngle(const Measurement& m);

inline QPointF needleTip(double angle) {
    return pointAt(angle, NeedleLength);
}

// The two lines, one pixel apart, that draw the needle two pixels wide.
std::array<QLine, 2> needleLines(QPointF tip);

struct Tick {
    QPoint from;
    QPoint to;
    bool major;
};

// 41 marks every 3 degrees; the five at 30, 60, 90, 120 and 150 degrees are long.
std::vector<Tick> scaleTicks();

// A line as drawn at `scale` device pixels to a pixel (a display scale such as 1.25 or 1.5): the
// pen one pixel wide as near as whole device pixels make it, and the ends moved to whole device
// pixels (to their centres for an odd width of three or more). Every tick then covers whole
// device pixels, so that ticks of one kind come out equally wide wherever they fall; at a whole
// scale nothing moves.
struct DeviceLine {
    QLineF line;
    double penWidth;
};
DeviceLine onDevicePixels(const QLine& line, double scale);

// A fraction of the full scale with one decimal, right-aligned in five characters, with a ".0"
// dropped: 2 gives "  2", 187.5 gives "187.5".
QString fractionLabel(double value);

struct PlacedText {
    QString text;
    QPoint topLeft;
};

// The five scale labels with their top-left corners: 0 and the full scale along the lower edge,
// half of it centred on top, a quarter and three quarters on either side. None without a range.
std::vector<PlacedText> scaleLabels(qint16 fullScale, int clientWidth,
                                    const std::function<int(const QString&)>& textWidth);

enum class Sign { Plus, Minus };

// Zero and an overload count as positive.
inline Sign signOf(const Measurement& m) {
    return m.Value < 0 ? Sign::Minus : Sign::Plus;
}

} // namespace meterscale
