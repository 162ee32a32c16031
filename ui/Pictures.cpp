/*
 * Paints small pictures from vector shapes, at the size and pixel ratio asked for. image() opens a
 * painter on a transparent image and passes it to draw(), which picks the drawing function for the
 * Picture value; apart from the degree signs and the auto lamps, these map a fixed design grid
 * onto the box with fitGrid() and then paint back to front in grid units. picture() turns the
 * image into a pixmap. Icons go through DrawnWhenAsked, which holds a list of sizes and calls
 * picture() for one of them when a request first needs it.
 */
#include "ui/Pictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>

namespace Pictures {

namespace {

// The sixteen-colour palette the meter's windows are painted in.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);
const QColor Maroon(128, 0, 0);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Lime(0, 255, 0);
const QColor Grey(128, 128, 128);
const QColor Silver(192, 192, 192);
const QColor Yellow(255, 255, 0);
const QColor Teal(0, 128, 128);
const QColor DarkGrey(64, 64, 64);
const QColor Lcd(198, 214, 188);
const QColor MeterYellow(250, 190, 20);

QPen pen(const QColor& colour, qreal width, Qt::PenCapStyle cap = Qt::FlatCap) {
    return QPen(colour, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

// Maps a design grid of `grid` units onto the middle of `size`, keeping its aspect. Glyphs are laid
// out on whole units, so they land on whole pixels at their natural size and at twice that.
void fitGrid(QPainter& p, QSizeF size, QSizeF grid) {
    // The tighter direction sets the scale and the other one is centred. A 32-unit grid in a 48 x
    // 40 box gets a scale of 1.25 and is moved 4 to the right and 0 down.
    const qreal scale = std::min(size.width() / grid.width(), size.height() / grid.height());
    // Moved before scaling, so that the offset counts in units of the box and not of the grid.
    p.translate((size.width() - grid.width() * scale) / 2,
                (size.height() - grid.height() * scale) / 2);
    p.scale(scale, scale);
}

void fitGrid(QPainter& p, QSizeF size, qreal units) {
    fitGrid(p, size, QSizeF(units, units));
}

void fill(QPainter& p, const QRectF& r, const QColor& colour) {
    p.fillRect(r, colour);
}

void shape(QPainter& p, const QPolygonF& polygon, const QColor& colour) {
    // The pen and brush set here stay on the painter, as they do in the other helpers, so code
    // that strokes a line afterwards has to set its own pen.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(polygon);
}

void outlined(QPainter& p, const QRectF& r, const QColor& inside, const QColor& edge,
              qreal radius = 0) {
    // The stroke is centred on the edge, half a unit to each side. Callers therefore pass
    // rectangles on half units: an edge at 4.5 covers 4 to 5 exactly.
    p.setPen(pen(edge, 1));
    p.setBrush(inside);
    if (radius > 0)
        p.drawRoundedRect(r, radius, radius);
    else
        p.drawRect(r);
}

// The x positions are fixed for the 16-unit navigation grid, 2 to 14 around the middle at 8; only
// the height varies.
QPolygonF upTriangle(qreal top, qreal bottom) {
    return QPolygonF({{8, top}, {14, bottom}, {2, bottom}});
}

QPolygonF downTriangle(qreal top, qreal bottom) {
    return QPolygonF({{2, top}, {14, top}, {8, bottom}});
}

// Seven-segment digits of stroke `t`, `gap` apart: bit 0 is the top bar, then clockwise, bit 6
// the middle bar. A point takes a cell of its own.
void segmentText(QPainter& p, QPointF origin, QSizeF digit, qreal t, qreal gap, const char* text,
                 const QColor& colour) {
    static const int segments[10] = {63, 6, 91, 79, 102, 109, 125, 7, 127, 111};
    const qreal w = digit.width();
    const qreal h = digit.height();
    qreal x = origin.x();
    const qreal y = origin.y();
    for (const char* c = text; *c; ++c) {
        // The point is a square of the stroke's width on the bottom line and moves on by just t +
        // gap, less than a digit does.
        if (*c == '.') {
            fill(p, QRectF(x, y + h - t, t, t), colour);
            x += t + gap;
            continue;
        }
        // The text may hold only digits and points, since this index is meaningful for digits
        // alone.
        const int bits = segments[(*c - '0') % 10];
        // Upper and lower side bars overlap at the middle bar, so that the corners close. With h =
        // 10 and t = 2 the upper ones cover 0 to 6, the lower ones 4 to 10 and the middle bar 4 to
        // 6.
        const QRectF bars[7] = {
            {x, y, w, t},
            {x + w - t, y, t, (h + t) / 2},
            {x + w - t, y + (h - t) / 2, t, (h + t) / 2},
            {x, y + h - t, w, t},
            {x, y + (h - t) / 2, t, (h + t) / 2},
            {x, y, t, (h + t) / 2},
            {x, y + (h - t) / 2, w, t},
        };
        for (int s = 0; s < 7; ++s)
            if (bits & (1 << s))
                fill(p, bars[s], colour);
        x += w + gap;
    }
}

void drawDegree(QPainter& p, QSizeF size, QChar letter) {
    const qreal w = size.width();
    const qreal h = size.height();
    QFont font(QStringLiteral("Arial"));
    const bool small = h <= 40;
    font.setBold(small); // thin strokes vanish in the small boxes
    // The letter is measured and turned into a path at 100 pixels, and k later scales it to the
    // box. Lengths multiplied by k, such as the strokes 13 and 9 and the gap of 8, are therefore
    // hundredths of the font size.
    font.setPixelSize(100);
    const qreal cap = QFontMetricsF(font).capHeight();
    QPainterPath glyph;
    glyph.addText(0, 0, font, QString(letter));

    // A ring drawn with the letter's stroke closes up in the small boxes and reads as a dot, so
    // there it is larger, thinner and on whole pixels, which keeps its hole open at 1x.
    const qreal ringShare = small ? 0.5 : 0.42;
    // The letter's capitals fill 72 % of the height, less if the box is too narrow.
    qreal k = 0.72 * h / cap;
    // The whole sign's width at a given scale: the ring, the gap and the letter up to its right
    // edge.
    const auto widthAt = [&](qreal scale) {
        return scale * (ringShare * cap + 0.08 * 100 + glyph.boundingRect().right());
    };
    // The width grows in proportion to the scale, so one correction is enough. If the sign came
    // out 60 wide in a box of 50, k is multiplied by 47.5 / 60 and the sign is 47.5 wide, 95 % of
    // the box.
    k = std::min(k, k * 0.95 * w / widthAt(k));

    const qreal capHeight = k * cap;
    qreal ring = ringShare * capHeight;
    qreal stroke = k * (font.bold() ? 13.0 : 9.0);
    qreal left = (w - widthAt(k)) / 2;
    const qreal top = (h - capHeight) / 2;
    qreal ringTop = top;
    if (small) {
        // The stroke is a whole number, at least 1, and is held to the ring's size: a ring 9
        // across gets at most 2, which leaves a hole of 5.
        stroke = std::max<qreal>(1, std::round(std::min(stroke, ring / 4.5)));
        ring = std::round(ring);
        left = std::round(left);
        ringTop = std::round(top);
    }

    p.setPen(pen(Blue, stroke));
    p.setBrush(Qt::NoBrush);
    // Inset by half the stroke, so that the outer edge of the ring, not the middle of its line,
    // measures `ring`.
    p.drawEllipse(QRectF(left + stroke / 2, ringTop + stroke / 2, ring - stroke, ring - stroke));

    // The path's origin lies on the letter's baseline, which is where the capitals end. The ring
    // is painted before this, while the painter still works in units of the box.
    p.translate(left + ring + k * 8, top + capHeight);
    p.scale(k, k);
    p.setPen(Qt::NoPen);
    p.setBrush(Blue);
    p.drawPath(glyph);
}

void drawSign(QPainter& p, QSizeF size, bool plus) {
    fitGrid(p, size, 30);
    const QColor disc = plus ? Maroon : Navy;
    p.setPen(pen(disc.darker(150), 1));
    p.setBrush(disc);
    // With its one-unit outline the disc reaches from 0 to 30 and fills the grid without being cut
    // off.
    p.drawEllipse(QRectF(0.5, 0.5, 29, 29));
    // Both bars are centred on 15, the middle of the disc: 7 to 23 along and 13 to 17 across.
    fill(p, QRectF(7, 13, 16, 4), White);
    if (plus)
        fill(p, QRectF(13, 7, 4, 16), White);
}

void drawLamp(QPainter& p, QSizeF size, const QColor& colour, bool lit) {
    fitGrid(p, size, 15);
    p.setPen(pen(DarkGrey, 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    p.setPen(Qt::NoPen);
    // The highlight is the same white spot for both states; a lit lamp shows it nearly opaque, an
    // unlit one faintly.
    p.setBrush(QColor(255, 255, 255, lit ? 210 : 70));
    p.drawEllipse(QRectF(4, 3.5, 4, 3));
}

void drawAutoLamp(QPainter& p, QSizeF size, const QColor& colour) {
    // This lamp fills its box whatever the shape, with no grid. Smoothing is off so that the frame
    // stays a sharp line along the border.
    p.setRenderHint(QPainter::Antialiasing, false);
    fill(p, QRectF(QPointF(0, 0), size), colour);
    p.setPen(pen(Grey, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1));
}

// LastPage and LastLine point up, as FirstValue does, while LastValue points down like the two
// Next pictures.
void drawNavigation(QPainter& p, QSizeF size, Picture which) {
    fitGrid(p, size, 16);
    switch (which) {
    case Picture::FirstValue:
        fill(p, QRectF(2, 2, 12, 2), Black);
        shape(p, upTriangle(6, 13), Black);
        break;
    case Picture::LastValue:
        shape(p, downTriangle(3, 10), Black);
        fill(p, QRectF(2, 12, 12, 2), Black);
        break;
    case Picture::LastPage:
        shape(p, upTriangle(1, 7), Black);
        shape(p, upTriangle(8, 14), Black);
        break;
    case Picture::NextPage:
        shape(p, downTriangle(2, 8), Black);
        shape(p, downTriangle(9, 15), Black);
        break;
    case Picture::LastLine:
        shape(p, upTriangle(4, 11), Black);
        break;
    // Of the values draw() sends here, only NextLine is left for this case.
    default:
        shape(p, downTriangle(5, 12), Black);
        break;
    }
}

// A circular arrow turning clockwise under a stopwatch's crown, on a 24-unit grid.
void drawReset(QPainter& p, QSizeF size) {
    fitGrid(p, size, 24);
    const QRectF circle(5, 6, 14, 14);
    QPainterPath arc;
    arc.arcMoveTo(circle, 120);
    // Angles count counterclockwise from three o'clock, so a negative sweep turns clockwise: from
    // 120 by -300 to -180, the leftmost point. That leaves a gap of 60 degrees at the upper left
    // for the arrow head.
    arc.arcTo(circle, 120, -300);
    p.setPen(pen(Navy, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);

    const QPointF end = arc.pointAtPercent(1);
    const qreal angle = qDegreesToRadians(arc.angleAtPercent(1));
    // The angle is counterclockwise while y grows downwards, hence the minus. `along` is the
    // direction in which the arc ends and `across` is at right angles to it.
    const QPointF along(std::cos(angle), -std::sin(angle));
    const QPointF across(-along.y(), along.x());
    // The arc ends near (5, 13) heading up, so the tip lies at about (5, 9) and the base runs from
    // about (1, 13) to (9, 13). Taken from the path, the head follows if the sweep is changed.
    shape(p, QPolygonF({end + along * 4, end + across * 4, end - across * 4}), Navy);
    fill(p, QRectF(10, 1, 4, 2), Maroon);
}

void drawExit(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    fill(p, QRectF(6, 3, 14, 26), DarkGrey);
    p.setPen(pen(Black, 1));
    p.setBrush(QColor(170, 100, 40));
    // The door covers the dark opening from 6 to 15, and the rest, up to 20, stays visible beside
    // it. The slanted upper and lower edges make it look swung open.
    p.drawPolygon(QPolygonF({{6, 3}, {15, 6}, {15, 31}, {6, 29}}));
    p.setPen(Qt::NoPen);
    p.setBrush(Yellow);
    p.drawEllipse(QPointF(12.5, 18), 1.2, 1.2);
    fill(p, QRectF(17, 15, 8, 4), Red);
    shape(p, QPolygonF({{24, 10}, {31, 17}, {24, 24}}), Red);
}

void drawDigital(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    outlined(p, QRectF(1.5, 6.5, 29, 19), Silver, Black, 3);
    outlined(p, QRectF(4.5, 9.5, 23, 13), Lcd, Grey);
    // The text takes 20 units: three digits of 5, a point of 2 and three gaps of 1. Starting at 6
    // it ends at 26, inside the display's frame.
    segmentText(p, QPointF(6, 11), QSizeF(5, 10), 2, 1, "1.23", Blue);
}

void drawAnalog(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    outlined(p, QRectF(1.5, 4.5, 29, 24), Silver, Black, 2);
    outlined(p, QRectF(4.5, 7.5, 23, 18), White, Grey);
    const QPointF pivot(16, 24);
    const QRectF scale(pivot.x() - 12, pivot.y() - 12, 24, 24);
    QPainterPath arc;
    arc.arcMoveTo(scale, 30);
    arc.arcTo(scale, 30, 120);
    p.setPen(pen(Black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    for (int a = 30; a <= 150; a += 30) {
        // A unit vector from the pivot; y is negated because it grows downwards, so 90 degrees
        // gives (0, -1), straight up. The five ticks reach inwards from the arc's radius of 12 to
        // 9.
        const QPointF dir(std::cos(qDegreesToRadians(qreal(a))),
                          -std::sin(qDegreesToRadians(qreal(a))));
        p.drawLine(pivot + dir * 12, pivot + dir * 9);
    }
    const qreal needle = qDegreesToRadians(60.0);
    p.setPen(pen(Red, 1.5, Qt::RoundCap));
    // At 13 units the needle reaches just past the arc. The hub is painted after it and covers its
    // foot.
    p.drawLine(pivot, pivot + QPointF(std::cos(needle), -std::sin(needle)) * 13);
    p.setPen(Qt::NoPen);
    p.setBrush(Black);
    p.drawEllipse(pivot, 2, 2);
}

void drawList(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    outlined(p, QRectF(5.5, 1.5, 21, 29), White, Black);
    fill(p, QRectF(6, 2, 20, 5), Yellow);
    // Five rows, each 2 high with 2 between them; the last, at 26, ends at 28, above the lower
    // edge of the sheet.
    for (int y = 10; y <= 26; y += 4) {
        fill(p, QRectF(8, y, 4, 2), Navy);
        fill(p, QRectF(14, y, 10, 2), Black);
    }
}

void drawPrint(QPainter& p, QSizeF size) {
    fitGrid(p, size, 16);
    outlined(p, QRectF(4.5, 1.5, 7, 5), White, Black);   // paper going in
    // The order makes the depth: the printer's body goes over the lower edge of the paper, and the
    // printed page below goes over the body.
    outlined(p, QRectF(1.5, 6.5, 13, 6), Silver, Black); // the printer
    fill(p, QRectF(11, 8, 2, 1), Lime);
    outlined(p, QRectF(4.5, 10.5, 7, 4), White, Black); // the printed page
    fill(p, QRectF(6, 12, 4, 1), DarkGrey);
}

void drawGraph(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    fill(p, QRectF(5, 2, 25, 25), White);
    for (int y = 8; y <= 20; y += 6)
        fill(p, QRectF(6, y, 24, 1), Silver);
    // The axes and the grid lines are filled rectangles, which stay sharp at whole scales. The
    // upright axis ends at x = 6, where the grid lines begin.
    fill(p, QRectF(4, 2, 2, 27), Black);
    fill(p, QRectF(4, 27, 27, 2), Black);
    p.setPen(pen(Red, 2, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{7, 22}, {11, 14}, {15, 18}, {19, 9}, {23, 13}, {27, 5}, {29, 7}}));
}

void drawTrans(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    fill(p, QRectF(3, 8, 18, 4), Green);
    shape(p, QPolygonF({{20, 3}, {29, 10}, {20, 17}}), Green);
    // The lower arrow is the upper one turned by half a circle around (16, 16): a point (x, y)
    // becomes (32 - x, 32 - y). A change to one needs the same change to the other.
    fill(p, QRectF(11, 20, 18, 4), Maroon);
    shape(p, QPolygonF({{12, 15}, {3, 22}, {12, 29}}), Maroon);
}

void drawSampleTime(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    p.setPen(pen(Black, 2));
    p.setBrush(White);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    fill(p, QRectF(15, 5, 2, 3), Black);
    fill(p, QRectF(24, 15, 3, 2), Black);
    fill(p, QRectF(15, 24, 2, 3), Black);
    fill(p, QRectF(5, 15, 3, 2), Black);
    // The two hands overlap in the square from 15 to 17, so that they join around the clock's
    // centre at (16, 16).
    fill(p, QRectF(15, 7, 2, 10), Black);
    fill(p, QRectF(15, 15, 7, 2), Black);
    p.setPen(pen(Red, 1, Qt::RoundCap));
    p.drawLine(QPointF(16, 16), QPointF(11, 24));
}

// The face of a nine-pin serial connector.
void drawInterface(QPainter& p, QSizeF size) {
    fitGrid(p, size, 32);
    p.setPen(pen(Black, 1));
    p.setBrush(Silver);
    p.drawPolygon(QPolygonF({{2.5, 8.5}, {29.5, 8.5}, {26.5, 23.5}, {5.5, 23.5}}));
    p.setBrush(DarkGrey);
    p.drawPolygon(QPolygonF({{5.5, 11.5}, {26.5, 11.5}, {24.5, 20.5}, {7.5, 20.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 60));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(8.5 + i * 3.75, 14.5), 1.3, 1.3);
    // The lower row has the same spacing of 3.75 and starts about half of that further right, so
    // its four pins sit between the five above.
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(10.4 + i * 3.75, 17.8), 1.3, 1.3);
}

// The two ends of the link on a 100 x 50 grid: the computer on the left, the meter on the right.
void drawLinkEnds(QPainter& p) {
    // Needs the 100 x 50 grid already set by the caller. The computer's right edge at 33.5 and the
    // meter's left edge at 72.5 are where the callers' cables begin and end, so moving either box
    // means moving those too.
    outlined(p, QRectF(3.5, 4.5, 30, 25), Silver, Black, 2);
    fill(p, QRectF(7, 8, 23, 18), Teal);
    fill(p, QRectF(15, 30, 7, 3), Grey);
    outlined(p, QRectF(4.5, 33.5, 28, 7), Silver, Black);
    for (int x = 7; x < 30; x += 3)
        fill(p, QRectF(x, 36, 2, 2), DarkGrey);

    outlined(p, QRectF(72.5, 2.5, 24, 45), MeterYellow, Black, 4);
    outlined(p, QRectF(75.5, 6.5, 18, 11), Lcd, Black);
    segmentText(p, QPointF(78, 8), QSizeF(5, 8), 1.5, 2, "88", Black);
    p.setPen(pen(Black, 1));
    p.setBrush(Silver);
    p.drawEllipse(QPointF(84.5, 29), 6.5, 6.5);
    p.setPen(pen(Black, 1.5, Qt::RoundCap));
    p.drawLine(QPointF(84.5, 29), QPointF(80.5, 25));
    p.setPen(Qt::NoPen);
    p.setBrush(Red);
    p.drawEllipse(QPointF(78.5, 42), 2, 2);
    p.setBrush(Black);
    p.drawEllipse(QPointF(90.5, 42), 2, 2);
}

void drawNotAcknowledged(QPainter& p, QSizeF size) {
    fitGrid(p, size, QSizeF(100, 50));
    drawLinkEnds(p);
    QPainterPath cable(QPointF(33.5, 20));
    // The curve's halfway point is (53, 25), as (33.5 + 3 * 52 + 3 * 54 + 72.5) / 8 = 53 for x.
    // The red cross is centred on the same point, so a new curve needs the cross moved with it.
    cable.cubicTo(QPointF(52, 20), QPointF(54, 30), QPointF(72.5, 30));
    p.setPen(pen(Black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(pen(Red, 3.5, Qt::RoundCap));
    p.drawLine(QPointF(46, 17), QPointF(60, 33));
    p.drawLine(QPointF(46, 33), QPointF(60, 17));
}

void drawTransmissionStopped(QPainter& p, QSizeF size) {
    fitGrid(p, size, QSizeF(100, 50));
    drawLinkEnds(p);
    QPainterPath left(QPointF(33.5, 20));
    // Here the cable is in two pieces that stop at 45 and 61, the contacts of a switch.
    left.cubicTo(QPointF(40, 20), QPointF(40, 27), QPointF(45, 27));
    QPainterPath right(QPointF(61, 27));
    right.cubicTo(QPointF(66, 27), QPointF(66, 30), QPointF(72.5, 30));
    p.setPen(pen(Black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(pen(Black, 2, Qt::RoundCap));
    // The lever ends above and short of the right contact, so the switch reads as open. The
    // contacts are painted last and cover the ends of the lines.
    p.drawLine(QPointF(45, 27), QPointF(59, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(Black);
    p.drawEllipse(QPointF(45, 27), 2.2, 2.2);
    p.drawEllipse(QPointF(61, 27), 2.2, 2.2);
}

// A handheld meter with its range dial and two test leads.
void drawProgramIcon(QPainter& p, QSizeF size) {
    fitGrid(p, size, 64);
    p.setPen(pen(QColor(70, 45, 0), 1.5));
    p.setBrush(MeterYellow);
    p.drawRoundedRect(QRectF(13, 1.5, 38, 59), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(55, 55, 62));
    p.drawRoundedRect(QRectF(16, 4.5, 32, 53), 4.5, 4.5);

    outlined(p, QRectF(19.5, 8.5, 25, 14), Lcd, Black);
    // Three digits of 5, a point of 1.5 and three gaps of 1.5 make 21 units, from 22 to 43 within
    // the display.
    segmentText(p, QPointF(22, 10.5), QSizeF(5, 10), 1.5, 1.5, "2.50", Black);

    const QPointF dial(32, 36);
    for (int a = 30; a <= 330; a += 30) {
        // The added 90 puts a = 0 at the top of the dial. The loop runs from 30 to 330, so there
        // are eleven marks and none at the top.
        const qreal r = qDegreesToRadians(qreal(a + 90));
        fill(p,
             QRectF(dial + QPointF(std::cos(r), -std::sin(r)) * 10.5 - QPointF(0.75, 0.75),
                    QSizeF(1.5, 1.5)),
             White);
    }
    p.setPen(pen(Black, 1));
    p.setBrush(Silver);
    p.drawEllipse(dial, 8, 8);
    p.setPen(pen(Black, 3, Qt::RoundCap));
    p.drawLine(dial, dial + QPointF(-5, -4));

    const QPointF redJack(24, 51), commonJack(40, 51);
    QPainterPath redLead(redJack);
    redLead.cubicTo(QPointF(24, 60), QPointF(10, 56), QPointF(3, 63));
    QPainterPath blackLead(commonJack);
    blackLead.cubicTo(QPointF(40, 60), QPointF(54, 56), QPointF(61, 63));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(QColor(200, 0, 0), 3, Qt::RoundCap));
    p.drawPath(redLead);
    p.setPen(pen(Black, 3, Qt::RoundCap));
    p.drawPath(blackLead);
    p.setPen(pen(Silver, 1));
    // The jacks are painted after the leads, so that each covers the start of its lead. The third
    // jack, in the middle, has none.
    p.setBrush(QColor(200, 0, 0));
    p.drawEllipse(redJack, 2.8, 2.8);
    p.setBrush(Black);
    p.drawEllipse(commonJack, 2.8, 2.8);
    p.drawEllipse(QPointF(32, 51), 2.8, 2.8);
}

// The drawing functions change the transform, pen and brush and do not restore them, so a call
// needs a fresh painter, which image() provides. Without a default case the compiler can warn
// about a Picture value that is not handled here.
void draw(QPainter& p, Picture which, QSizeF size) {
    switch (which) {
    case Picture::DegreeCelsius:
        return drawDegree(p, size, QLatin1Char('C'));
    case Picture::DegreeFahrenheit:
        return drawDegree(p, size, QLatin1Char('F'));
    case Picture::PlusSign:
        return drawSign(p, size, true);
    case Picture::MinusSign:
        return drawSign(p, size, false);
    case Picture::TxDOff:
        return drawLamp(p, size, Maroon, false);
    case Picture::TxDOn:
        return drawLamp(p, size, Red, true);
    case Picture::RxDOff:
        return drawLamp(p, size, Green, false);
    case Picture::RxDOn:
        return drawLamp(p, size, Lime, true);
    case Picture::NotAcknowledged:
        return drawNotAcknowledged(p, size);
    case Picture::TransmissionStopped:
        return drawTransmissionStopped(p, size);
    case Picture::Reset:
        return drawReset(p, size);
    case Picture::Exit:
        return drawExit(p, size);
    case Picture::Digital:
        return drawDigital(p, size);
    case Picture::Analog:
        return drawAnalog(p, size);
    case Picture::List:
        return drawList(p, size);
    case Picture::Graph:
        return drawGraph(p, size);
    case Picture::Print:
        return drawPrint(p, size);
    case Picture::Trans:
        return drawTrans(p, size);
    case Picture::SampleTime:
        return drawSampleTime(p, size);
    case Picture::Interface:
        return drawInterface(p, size);
    case Picture::FirstValue:
    case Picture::LastValue:
    case Picture::LastPage:
    case Picture::NextPage:
    case Picture::LastLine:
    case Picture::NextLine:
        return drawNavigation(p, size, which);
    case Picture::AutoLampOn:
        return drawAutoLamp(p, size, Lime);
    case Picture::AutoLampOff:
        return drawAutoLamp(p, size, Red);
    case Picture::ProgramIcon:
        return drawProgramIcon(p, size);
    }
}

} // namespace

qreal screenRatio() {
    // Without an application object there is no screen to ask, and the ratio falls back to 1.
    // Otherwise Qt gives the highest ratio among the screens.
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

QImage image(Picture which, QSize size, qreal dpr) {
    // Written as a negation so that a NaN ratio is refused as well; the caller then gets a null
    // image.
    if (size.isEmpty() || !(dpr > 0))
        return {};
    // Rounded up so that no part of the picture is cut off: 15 units at a ratio of 1.5 are 22.5
    // and take 23 pixels.
    QImage result(QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr)),
                  QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that the drawing functions work in logical units at any
    // ratio.
    result.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, and the pictures leave parts of their box unpainted.
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, which, QSizeF(size));
    return result;
}

QPixmap picture(Picture which, QSize size, qreal dpr) {
    return QPixmap::fromImage(image(which, size, dpr));
}

namespace {

// One picture an icon holds: a logical size at a pixel ratio.
struct IconEntry {
    QSize size;
    qreal dpr;
    QSize pixels() const { return size * dpr; }
};

// An icon whose pictures are each drawn when something first asks for one that size: most icons
// belong to windows that are not shown at start, a screen needs one ratio of the two, and the
// program icon is asked for only by window systems that show it (and then at a few sizes).
// Once drawn, a picture is in the icon as addPixmap puts it there.
class DrawnWhenAsked : public QIconEngine {
public:
    DrawnWhenAsked(Picture which, QList<IconEntry> entries)
        : which_(which), entries_(std::move(entries)), drawn_(entries_.size(), false) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // The rectangle is in logical units while the entries are compared in pixels, so the ratio
        // of the device painted on is needed.
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : screenRatio();
        withPictureFor(rect.size() * dpr).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return withPictureFor(size).actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return withPictureFor(size).pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // `size` is taken as pixels: 48 x 48 at a scale of 2 is asked of the icon as 24 x 24 at
        // ratio 2.
        return withPictureFor(size).pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        // icon_ knows only the pictures added so far, so the full list of sizes can be given only
        // after drawing them all.
        for (int i = 0; i < entries_.size(); ++i)
            draw(i);
        return icon_.availableSizes(mode, state);
    }
    // Answered from the entries, because icon_ itself is still null until the first picture is
    // drawn.
    bool isNull() override { return entries_.isEmpty() || entries_.front().size.isEmpty(); }
    QString key() const override { return QStringLiteral("TorvikPicture"); }
    // The copy takes over the list but none of the drawn pictures, and draws its own when asked.
    // The caller owns it.
    QIconEngine* clone() const override { return new DrawnWhenAsked(which_, entries_); }

private:
    // The icon with the picture a request for `pixels` is served from: the smallest that is at
    // least that large, or the largest.
    const QIcon& withPictureFor(QSize pixels) {
        // With the program icon's sizes a request for 40 x 40 gets the 48 picture, and one for 300
        // x 300 finds nothing large enough and falls back to 256. With no entries both indexes
        // stay -1 and nothing is drawn.
        int fitting = -1;
        int largest = -1;
        for (int i = 0; i < entries_.size(); ++i) {
            const QSize candidate = entries_[i].pixels();
            if (largest < 0 || candidate.width() > entries_[largest].pixels().width())
                largest = i;
            if (candidate.width() >= pixels.width() && candidate.height() >= pixels.height() &&
                (fitting < 0 || candidate.width() < entries_[fitting].pixels().width()))
                fitting = i;
        }
        const int chosen = fitting >= 0 ? fitting : largest;
        if (chosen >= 0)
            draw(chosen);
        // Pictures from earlier requests are in there too; QIcon makes its own choice among them.
        return icon_;
    }
    void draw(int i) {
        if (drawn_[i])
            return;
        drawn_[i] = true;
        icon_.addPixmap(picture(which_, entries_[i].size, entries_[i].dpr));
    }

    Picture which_;
    QList<IconEntry> entries_;
    // One flag for each entry, sized from entries_ in the constructor, so it has to stay declared
    // after it.
    QList<bool> drawn_;
    QIcon icon_;
};

} // namespace

QIcon icon(Picture which, QSize size) {
    // The QIcon takes ownership of the engine. The two entries serve ratios 1 and 2, so a 16 x 16
    // icon can be drawn with 16 or 32 pixels a side.
    return QIcon(new DrawnWhenAsked(which, {{size, 1}, {size, 2}}));
}

QIcon programIcon() {
    QList<IconEntry> entries;
    // At ratio 1 these sides are pixel counts.
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        entries.push_back({QSize(side, side), 1});
    return QIcon(new DrawnWhenAsked(Picture::ProgramIcon, entries));
}

} // namespace Pictures
