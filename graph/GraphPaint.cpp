/*
 * Turns a graph view and its samples into the pixels and captions of the plotting area.
 * fillViewSamples copies the shown samples into the view table as heights above the lower bound,
 * tracePoints maps those heights to corners through traceRow, and paintTrace joins the corners
 * pixel by pixel on the picture. paintPlotBackground wipes the whole picture, so it has to run
 * before paintTrace. The captions take a separate path: ScaleCaptions::of formats them from the
 * view, and paintScaleCaptions and scaleCaptionsRegion work from that snapshot.
 */
#include "graph/GraphPaint.h"

#include "core/Real48.h"
#include "platform/Exception.h"
#include "ui/UiStyle.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {

// Compared as a whole with a sample's reading text, so the trailing space counts.
const QString OverloadText = QStringLiteral("OL ");

// QPainter::drawText at a point takes the baseline, so the font's ascent is added to the top edge.
// The caller must have set the font first.
void drawTextAt(QPainter& canvas, QPoint topLeft, const QString& text) {
    canvas.drawText(topLeft.x(), topLeft.y() + QFontMetrics(canvas.font()).ascent(), text);
}

// Both ends included, so every sample's point is on the picture; pixels outside it are left out.
void drawLine(QImage& picture, QPoint from, QPoint to, QRgb colour) {
    // Bresenham's algorithm in its form for all directions: dx is kept positive, dy negative, and
    // the signs go into sx and sy. From (0,0) to (2,1), error starts at 2 - 1 = 1 and the pixels
    // are (0,0), (1,1) and (2,1).
    const int dx = std::abs(to.x() - from.x());
    const int dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    int x = from.x();
    int y = from.y();
    const QRect area = picture.rect();
    for (;;) {
        if (area.contains(x, y))
            picture.setPixel(x, y, colour);
        if (x == to.x() && y == to.y())
            return;
        // Taken once for both tests, so that one pass can step in x and in y and give a diagonal
        // move.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace

QString fixedText(double x, int width, int decimals) {
    if (x == 0)
        x = 0; // no "-0.0"
    // Padding never shortens: 2.5 with width 5 and one decimal gives "  2.5", while a longer
    // number keeps all its characters.
    return QString::number(x, 'f', decimals).rightJustified(width, ' ');
}

// With 400 samples across the screen a division holds 40, so i = 3 is formatted as "120.0" and cut
// to "120". Removing the fraction after padding keeps the leading spaces.
QString horizontalScaleText(int magnIndex, int i) {
    const double perDivision = magnification::samplesPerScreen(magnIndex) / 10.0;
    QString s = fixedText(perDivision * i, 5, 1);
    // Only "4:1" has samples per division that are not whole: 2.5.
    if (magnIndex != 5)
        s.remove(s.indexOf('.'), 2);
    // Only index 5 can still have a decimal point here: its last label, 10 * 2.5, loses the
    // fraction, while 12.5 or 5.0 keep theirs.
    if (s == QLatin1String(" 25.0"))
        s = QStringLiteral(" 25");
    return s;
}

// Bounds 0 and 20 give a step of 2.5: i = 3 becomes "7.500" and then "7.5", i = 4 becomes "10.000"
// and then "10.0". At most two zeros are cut, so one decimal stays. The zero test must come before
// the cutting, as it compares all three decimals.
QString verticalScaleText(qint16 lowerBound, qint16 higherBound, int i) {
    const double step = roundedToReal48((higherBound - lowerBound) / 8.0);
    QString s = fixedText(lowerBound + step * i, 5, 3);
    if (s == QLatin1String("0.000"))
        return QStringLiteral("0");
    for (int n = 0; n < 2 && s.endsWith('0'); ++n)
        s.chop(1);
    return s;
}

// Case matters, "m" against "M". An empty or unknown prefix falls through to the factor 1.
QString factorCaptionText(const QString& prefixText) {
    if (prefixText == QLatin1String("u"))
        return QStringLiteral("u (1E-6)");
    if (prefixText == QLatin1String("m"))
        return QStringLiteral("m (1E-3)");
    if (prefixText == QLatin1String("k"))
        return QStringLiteral("k (1E3)");
    if (prefixText == QLatin1String("M"))
        return QStringLiteral("M (1E6)");
    return QStringLiteral(" (1)");
}

// Dividing by 10.0 keeps the fraction, and the final 2 turns half seconds into seconds: 400
// samples at 1 tick give 40 * 1 / 2, shown as " 20.0 s".
QString timePerDivisionText(int samplesPerScreen, int sampleTicks) {
    return fixedText(samplesPerScreen / 10.0 * sampleTicks / 2, 5, 1) + QStringLiteral(" s");
}

// The factor and the values are filled in even when the span is 0, so users of the snapshot must
// test vertical before showing them.
ScaleCaptions ScaleCaptions::of(const GraphView& view) {
    ScaleCaptions captions;
    captions.vertical = view.vertSpan() != 0;
    captions.factor = factorCaptionText(view.prefixText());
    for (int i = 0; i <= graphlayout::Rows; ++i)
        captions.values[std::size_t(i)] =
            verticalScaleText(view.lowerBound(), view.higherBound(), i);
    for (int i = 0; i <= graphlayout::Columns; ++i)
        captions.samples[std::size_t(i)] = horizontalScaleText(view.magnIndex(), i);
    return captions;
}

namespace graphlayout {

// 7 pixels above its grid line, so that the text stands beside the line.
QPoint verticalValueAt(int i) {
    // Row i counts up from the lower bound while y grows downwards, hence Rows - i: i = 0 belongs
    // to the bottom edge and i = Rows to the top one.
    return QPoint(10, PlotTop - 8 + RowHeight * (Rows - i));
}

QPoint horizontalValueAt(int i) {
    return QPoint(PlotLeft + ColumnWidth * i - 12, PlotTop + PlotHeight + 5);
}

QFont scaleFont() {
    return ui::arialPixels(13);
}

QFont factorFont() {
    return ui::arialPixels(20);
}

} // namespace graphlayout

TraceFill fillViewSamples(ViewTable& entries, const GraphView& view, qint32 lastIndex,
                          const GraphTable& graph, const SampleReader& read) {
    TraceFill fill;
    const int count = view.shownCount(lastIndex);
    const qint32 first = view.shownFirst(lastIndex);
    // The lower bound in base units. With bound 2 and factor 0.001, a sample of 0.005 is stored as
    // 0.003, which traceRow divides by the factor again to get 3 scale units above the bound.
    const double base = view.lowerBound() * view.vertFactor();
    const auto enter = [&](int k, const SampleRecord& sample) {
        // The index is not range-checked, so the view's shown count must stay within the table's
        // PlotWidth entries.
        SampleRecord& entry = entries[std::size_t(k)];
        entry.TimeText = sample.TimeText;
        entry.ReadingText = sample.ReadingText;
        entry.Value = sample.Value - base;
        if (entry.ReadingText == OverloadText)
            entry.Value = view.vertFactor() * view.vertSpan();
    };

    if (view.autoHor()) {
        // From the 401st sample on, the table slides: its entry 399 is the newest sample.
        const qint64 tableOffset = lastIndex >= SampleTables::GraphCount
                                       ? qint64(lastIndex) - (SampleTables::GraphCount - 1)
                                       : 0;
        // Example with 400 table entries and lastIndex 450: the offset is 51, so sample 450 is
        // taken from entry 399 and sample 51 from entry 0.
        for (int k = 0; k < count; ++k)
            enter(k, graph[std::size_t(first + k - tableOffset)]);
        fill.count = count;
        return fill;
    }

    // The try block encloses the whole loop, so the first failed read ends it and the entries made
    // so far remain. Only InOutError is turned into a flag; other exceptions reach the caller.
    try {
        for (int k = 0; k < count; ++k) {
            const std::optional<SampleRecord> sample = read(first + k);
            if (!sample)
                break; // the store ends before the newest sample: nothing more to show
            enter(k, *sample);
            // Raised only after the entry is complete, so count is right even when the next read
            // throws.
            fill.count = k + 1;
        }
    } catch (const InOutError&) {
        fill.readFailed = true;
    }
    return fill;
}

// With factor 1 and span 10, a value of 5 gives 279 - 5 * 28 = 139. An overload, stored as the
// full span, gives 279 - 280 = -1 and so row 0. A zero value with a zero span gives NaN, which is
// sent below the area like a value under the bound.
int traceRow(double storedValue, double vertFactor, qint16 vertSpan) {
    const int bottom = graphlayout::PlotHeight - 1;
    const double y =
        bottom - (storedValue / vertFactor) * (double(graphlayout::PlotHeight) / vertSpan);
    // Under the lower bound the trace runs off the bottom edge; above the top it stays on it.
    if (std::isnan(y) || y > bottom)
        return graphlayout::PlotHeight;
    if (y < 0)
        return 0;
    // y lies between 0 and 279 by now, so the conversion to int cannot overflow.
    return int(std::nearbyint(y));
}

QVector<QPoint> tracePoints(const ViewTable& entries, int count, int pixelsPerSample,
                            double vertFactor, qint16 vertSpan) {
    QVector<QPoint> points;
    // Must come before entries[0] is read, because without a count that entry may still hold an
    // earlier drawing's sample.
    if (count <= 0)
        return points;
    points.reserve(count + 1);
    // At 4 pixels per sample entry 0 has its point in column 3, so this extra corner fills columns
    // 0 to 2. It also gives a single sample two corners, the fewest that paintTrace draws anything
    // for.
    points.append(QPoint(0, traceRow(entries[0].Value, vertFactor, vertSpan)));
    for (int k = 0; k < count; ++k)
        points.append(QPoint(traceColumn(k, pixelsPerSample),
                             traceRow(entries[std::size_t(k)].Value, vertFactor, vertSpan)));
    return points;
}

void paintPlotBackground(QImage& picture) {
    picture.fill(graphcolours::Background);
    const QRgb grid = graphcolours::Grid.rgb();
    // Dotted: every other pixel from the line's start; no line on the edges.
    for (int i = 1; i < graphlayout::Columns; ++i) {
        // The last pixel of division i, the same convention as traceColumn: at 4 pixels per sample
        // the tenth sample falls on column 39, the end of a 40-pixel division. Positions come from
        // the layout constants, so the picture must have the plotting area's size.
        const int x = graphlayout::ColumnWidth * i - 1;
        for (int y = 0; y < picture.height() - 1; y += 2)
            picture.setPixel(x, y, grid);
    }
    for (int i = 1; i < graphlayout::Rows; ++i) {
        const int y = graphlayout::RowHeight * i - 1;
        for (int x = 0; x < picture.width() - 1; x += 2)
            picture.setPixel(x, y, grid);
    }
}

// Fewer than two points paint nothing. Points in row 280 lie below the picture, and drawLine
// leaves their pixels out.
void paintTrace(QImage& picture, const QVector<QPoint>& points) {
    const QRgb colour = graphcolours::Trace.rgb();
    for (int i = 1; i < points.size(); ++i)
        drawLine(picture, points[i - 1], points[i], colour);
}

namespace {

// Wide enough for any text of the font, a few pixels to spare for glyphs that overhang.
QRect captionReach(const QFontMetrics& metrics, QPoint topLeft, const QString& text) {
    // The corner moves 2 pixels up and left and the size grows by 4, which leaves a margin of 2 on
    // every side.
    return QRect(topLeft - QPoint(2, 2),
                 QSize(metrics.maxWidth() * int(text.size()) + 4, metrics.height() + 4));
}

} // namespace

// Must list the same captions, fonts and positions as paintScaleCaptions; a caption added to one
// belongs in the other too.
QRegion scaleCaptionsRegion(const ScaleCaptions& captions) {
    QRegion region;
    if (captions.vertical) {
        region += captionReach(QFontMetrics(graphlayout::factorFont()),
                               graphlayout::FactorCaptionAt, captions.factor);
        const QFontMetrics metrics(graphlayout::scaleFont());
        for (int i = 0; i <= graphlayout::Rows; ++i)
            region += captionReach(metrics, graphlayout::verticalValueAt(i),
                                   captions.values[std::size_t(i)]);
    }
    const QFontMetrics metrics(graphlayout::scaleFont());
    for (int i = 0; i <= graphlayout::Columns; ++i)
        region += captionReach(metrics, graphlayout::horizontalValueAt(i),
                               captions.samples[std::size_t(i)]);
    return region;
}

void paintScaleCaptions(QPainter& canvas, const ScaleCaptions& captions, const QRect& area) {
    // Measures with the canvas's current font, so each group below sets its font before calling
    // draw.
    const auto draw = [&canvas, &area](QPoint topLeft, const QString& text) {
        if (!area.isEmpty() &&
            !captionReach(QFontMetrics(canvas.font()), topLeft, text).intersects(area))
            return;
        drawTextAt(canvas, topLeft, text);
    };
    canvas.setBackgroundMode(Qt::TransparentMode);
    if (captions.vertical) {
        canvas.setFont(graphlayout::factorFont());
        canvas.setPen(graphcolours::FactorCaption);
        draw(graphlayout::FactorCaptionAt, captions.factor);
        canvas.setFont(graphlayout::scaleFont());
        canvas.setPen(graphcolours::ScaleValue);
        for (int i = 0; i <= graphlayout::Rows; ++i)
            draw(graphlayout::verticalValueAt(i), captions.values[std::size_t(i)]);
    }
    // Set again because the vertical block, which also sets them, is skipped when the span is 0.
    canvas.setFont(graphlayout::scaleFont());
    canvas.setPen(graphcolours::ScaleValue);
    for (int i = 0; i <= graphlayout::Columns; ++i)
        draw(graphlayout::horizontalValueAt(i), captions.samples[std::size_t(i)]);
}
