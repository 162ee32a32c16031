#include "displays/Analog.h"

#include "displays/MeterScale.h"
#include "ui/Pictures.h"
#include "ui/UiStyle.h"
#include "ui/Widgets.h"

#include <QLabel>
#include <QPainter>

#include <array>

using namespace meterscale;

namespace {

const QSize ClientSize(292, 193);
// The band hides the needle below the scale; the function and the unit sit on it.
const QRect LowerBand(QPoint(50, 140), QPoint(279, 189));
const QRect Hub(QPoint(153, 173), QPoint(158, 178));
const int SeparatorY = 150;
const int SeparatorEnd = 297;
const QPoint FunctionTopLeft(50, 160);

QFont arialPoints(int points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

void drawTextAt(QPainter& painter, QPoint topLeft, const QString& text) {
    painter.drawText(topLeft + QPoint(0, painter.fontMetrics().ascent()), text);
}

QLabel* picture(QWidget* parent, const QRect& geometry, Pictures::Picture which) {
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    ui::setPicture(label, which);
    return label;
}

void setVisibleIfChanged(QWidget* widget, bool visible) {
    if (widget->isVisibleTo(widget->parentWidget()) != visible)
        widget->setVisible(visible);
}

} // namespace

TAnalogWindow::TAnalogWindow(const Measurement& measurement, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_(measurement) {
    setWindowTitle(QStringLiteral("Zorvan- ANALOG"));
    setFixedSize(ClientSize);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    // Before the first reading with a range both signs show, the plus on top.
    Image_Minus = picture(this, QRect(0, 0, 30, 30), Pictures::Picture::MinusSign);
    Image_Plus = picture(this, QRect(0, 0, 30, 30), Pictures::Picture::PlusSign);

    Panel1 = new QLabel(this);
    Panel1->setGeometry(168, 160, 89, 33);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFont(ui::arialPixels(27, true));
    Panel1->setBackgroundRole(QPalette::Button);
    Panel1->setAutoFillBackground(true);
    Panel1->setForegroundRole(QPalette::WindowText);
    QPalette blueText = Panel1->palette();
    blueText.setColor(QPalette::WindowText, Qt::blue);
    Panel1->setPalette(blueText);
    // Opaque, so that a degree picture covers the caption it leaves in place.
    Image14 = picture(Panel1, QRect(24, 2, 41, 31), Pictures::Picture::DegreeCelsius);
    Image13 = picture(Panel1, QRect(24, 2, 41, 31), Pictures::Picture::DegreeFahrenheit);
    for (QLabel* degrees : {Image14, Image13}) {
        degrees->setBackgroundRole(QPalette::Button);
        degrees->setAutoFillBackground(true);
        degrees->hide();
    }

    FormCreate();
}

void TAnalogWindow::FormCreate() {
    move(330, 175);
    const QPointF rest = meterscale::needleTip(ScaleStart);
    NeedleX = rest.x();
    NeedleY = rest.y();
    Image_Minus->move(15, 20);
    Image_Plus->move(15, 20);
}

void TAnalogWindow::UpdateAnalog() {
    if (Shown.matches(m_))
        return;
    const QRegion before = needleArea();
    const QPointF tip = meterscale::needleTip(needleAngle(m_));
    NeedleX = tip.x();
    NeedleY = tip.y();
    // When only the needle moved, the rest of the window is the kept face already on screen:
    // a whole repaint would draw the same pixels there.
    const QRegion after = needleArea();
    if (!face_.isNull() && faceKeyAt(devicePixelRatioF()) == faceKey_ &&
        !overNeedle_.intersects(before) && !overNeedle_.intersects(after))
        repaint(before + after);
    else
        repaint();
    Shown.remember(m_);
}

void TAnalogWindow::FormPaint() {
    QPainter painter(this);
    const QPixmap& face = keptFace(painter.deviceTransform().m11());
    if (!overNeedle_.intersects(needleArea())) {
        copyExposedFace(painter, face);
        painter.setClipRegion(QRegion(rect()) - QRegion(LowerBand));
        drawNeedle(painter);
    } else {
        drawFace(painter);
        drawNeedle(painter);
        drawOverNeedle(painter);
    }
    if (m_.FullScale > 0)
        showSignAndUnit();
}

// Only the exposed pieces of the face are copied, each to the same device pixels: a copy of the
// whole face under a clip is split over Qt's thread pool and wakes its threads at every reading.
void TAnalogWindow::copyExposedFace(QPainter& painter, const QPixmap& face) {
    const QTransform toDevice = painter.deviceTransform();
    const QRect facePixels(QPoint(0, 0), face.size());
    painter.save();
    painter.resetTransform();
    for (const QRect& piece : exposed_) {
        const QRect pixels = toDevice.mapRect(QRectF(piece)).toAlignedRect() & facePixels;
        painter.drawPixmap(pixels, face, pixels);
    }
    painter.restore();
}

void TAnalogWindow::drawFace(QPainter& painter) {
    const double scale = painter.deviceTransform().m11();
    const QPixmap& ticks = scaleTicksPicture(scale);
    painter.drawPixmap(QPointF(ticksOnDevice_.topLeft()) / scale, ticks);
}

void TAnalogWindow::drawNeedle(QPainter& painter) {
    painter.setPen(QPen(Qt::white, 1));
    for (const QLine& line : needleLines(needleTip()))
        painter.drawLine(line);
}

void TAnalogWindow::drawOverNeedle(QPainter& painter) {
    painter.fillRect(LowerBand, palette().color(QPalette::Button));
    if (m_.FullScale > 0)
        drawSignAndUnit(painter);

    painter.setPen(Qt::black);
    painter.drawLine(0, SeparatorY, SeparatorEnd, SeparatorY);
    painter.fillRect(Hub, Qt::black);
    painter.setPen(Qt::white);
    painter.drawLine(0, SeparatorY + 1, SeparatorEnd, SeparatorY + 1);
}

// The needle in four pieces, each the bounds of both its lines there with room for the
// rasterising: a slanted needle crosses far less than its bounding box.
QRegion TAnalogWindow::needleArea() const {
    constexpr int Pieces = 4;
    const std::array<QLine, 2> lines = needleLines(needleTip());
    QRegion area;
    for (int i = 0; i < Pieces; ++i) {
        QRect piece;
        for (const QLine& line : lines) {
            const QPointF step = QPointF(line.p2() - line.p1()) / Pieces;
            const QPoint a = (QPointF(line.p1()) + step * i).toPoint();
            const QPoint b = (QPointF(line.p1()) + step * (i + 1)).toPoint();
            piece |= QRect(a, b).normalized();
        }
        area += piece.adjusted(-2, -2, 2, 2);
    }
    return area;
}

// The separator beside the band, and every text with room for its overhang.
QRegion TAnalogWindow::overNeedle() const {
    QRegion over = QRegion(0, SeparatorY, SeparatorEnd + 1, 2);
    if (m_.FullScale > 0) {
        const QFontMetrics labels(arialPoints(13), this);
        const auto width = [&labels](const QString& text) {
            return labels.horizontalAdvance(text);
        };
        for (const PlacedText& label : scaleLabels(m_.FullScale, ClientSize.width(), width))
            over += QRect(label.topLeft, QSize(width(label.text), labels.height()));
        const QFontMetrics function(arialPoints(20), this);
        over += QRect(FunctionTopLeft,
                      QSize(function.horizontalAdvance(m_.FunctionCode), function.height()));
    }
    QRegion grown;
    for (const QRect& area : over)
        grown += area.adjusted(-2, -2, 2, 2);
    return grown - QRegion(LowerBand);
}

TAnalogWindow::FaceKey TAnalogWindow::faceKeyAt(double scale) const {
    return {scale, m_.FullScale > 0 ? m_.FullScale : qint16(0),
            m_.FullScale > 0 ? m_.FunctionCode : QString(), palette().cacheKey()};
}

const QPixmap& TAnalogWindow::keptFace(double scale) {
    const FaceKey key = faceKeyAt(scale);
    if (face_.isNull() || !(key == faceKey_)) {
        face_ = QPixmap((QSizeF(size()) * scale).toSize());
        face_.setDevicePixelRatio(scale);
        QPainter painter(&face_);
        painter.fillRect(rect(), palette().brush(QPalette::Button));
        drawFace(painter);
        drawOverNeedle(painter);
        overNeedle_ = overNeedle();
        faceKey_ = key;
    }
    return face_;
}

// The ticks never change, and drawing their 41 lines cost half of a repaint. They are drawn once
// for the display scale into a picture of the device pixels they cover, which stays aligned to
// the window's own device pixels, so copying it leaves the same pixels as drawing them.
const QPixmap& TAnalogWindow::scaleTicksPicture(double scale) {
    if (ticksScale_ == scale && !ticks_.isNull())
        return ticks_;
    const std::vector<Tick> ticks = scaleTicks();
    QRect bounds;
    for (const Tick& tick : ticks)
        bounds |= QRect(tick.from, tick.to).normalized();
    // Room for the pen's width and the moves to whole device pixels.
    const QRectF logical = QRectF(bounds).adjusted(-3, -3, 3, 3);
    ticksOnDevice_ = QRectF(logical.topLeft() * scale, logical.size() * scale).toAlignedRect();
    ticks_ = QPixmap(ticksOnDevice_.size());
    ticks_.setDevicePixelRatio(scale);
    ticks_.fill(Qt::transparent);
    QPainter painter(&ticks_);
    painter.translate(-QPointF(ticksOnDevice_.topLeft()) / scale);
    for (const Tick& tick : ticks) {
        const DeviceLine line = onDevicePixels(QLine(tick.from, tick.to), scale);
        painter.setPen(QPen(Qt::black, line.penWidth));
        painter.drawLine(line.line);
    }
    ticksScale_ = scale;
    return ticks_;
}

void TAnalogWindow::drawSignAndUnit(QPainter& painter) {
    painter.setFont(arialPoints(13));
    painter.setPen(Qt::black);
    const QFontMetrics metrics = painter.fontMetrics();
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    for (const PlacedText& label : scaleLabels(m_.FullScale, ClientSize.width(), width))
        drawTextAt(painter, label.topLeft, label.text);

    painter.setFont(arialPoints(20));
    painter.setPen(Qt::blue);
    drawTextAt(painter, FunctionTopLeft, m_.FunctionCode);
}

void TAnalogWindow::showSignAndUnit() {
    const bool minus = signOf(m_) == Sign::Minus;
    setVisibleIfChanged(Image_Minus, minus);
    setVisibleIfChanged(Image_Plus, !minus);

    const UnitBox box = analogUnitBox(m_);
    setVisibleIfChanged(Image14, box.celsius);
    setVisibleIfChanged(Image13, box.fahrenheit);
    if (box.caption && Panel1->text() != *box.caption)
        Panel1->setText(*box.caption);
}

void TAnalogWindow::paintEvent(QPaintEvent* event) {
    exposed_ = event->region();
    FormPaint();
}
