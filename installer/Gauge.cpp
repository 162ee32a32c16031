/*
 * Draws a progress bar with its percentage, which two free functions compute without a widget. The
 * setters keep the progress between 0 and the maximum and ask for a repaint only on a change. A
 * larger maximum has to be set before any progress beyond the old one, which would otherwise be
 * ignored.
 */
#include "installer/Gauge.h"

#include <QPainter>

#include <limits>

int gaugePercent(qint64 position, qint64 maximum) {
    if (maximum <= 0)
        return 0;
    if (position >= 0 && position <= std::numeric_limits<qint64>::max() / 100)
        return static_cast<int>(position * 100 / maximum);
    // Only sizes of many petabytes get here, where position * 100 would overflow.
    return static_cast<int>(static_cast<long double>(position) * 100 / maximum);
}

QString gaugeText(qint64 position, qint64 maximum) {
    return QString::number(gaugePercent(position, maximum)) + QLatin1Char('%');
}

Gauge::Gauge(QWidget* parent) : QWidget(parent) {
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void Gauge::setMaxValue(qint64 maxValue) {
    if (maxValue < 0 || maxValue == maxValue_)
        return;
    maxValue_ = maxValue;
    // Lowering the maximum from 100 to 40 pulls a progress of 70 down to 40.
    if (progress_ > maxValue_)
        progress_ = maxValue_;
    update();
}

void Gauge::setProgress(qint64 progress) {
    if (progress < 0 || progress > maxValue_ || progress == progress_)
        return;
    progress_ = progress;
    update();
}

void Gauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    // The quotient is a double because whole-number division would give 0 until the bar is full.
    const int filledWidth =
        maxValue_ > 0 ? static_cast<int>(all.width() * (static_cast<double>(progress_) / maxValue_))
                      : 0;
    const QRect filled(all.left(), all.top(), filledWidth, all.height());
    const QColor navy(0, 0, 128);
    const QColor silver(192, 192, 192);

    painter.fillRect(all, silver);
    painter.fillRect(filled, navy);

    // The text changes colour where the bar passes under it, so it stays readable.
    const QString label = text();
    painter.setClipRect(filled);
    painter.setPen(silver);
    painter.drawText(all, Qt::AlignCenter, label);
    // The second pass draws the same text in the same place, clipped to the part the bar has not
    // reached.
    painter.setClipRegion(QRegion(all).subtracted(QRegion(filled)));
    painter.setPen(navy);
    painter.drawText(all, Qt::AlignCenter, label);
}
