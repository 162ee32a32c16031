#pragma once

#include "core/SampleRecord.h"
#include "core/SampleTables.h"
#include "graph/GraphView.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class QImage;
class QPainter;

// The samples of the last trace drawing, entry 0 at the left edge. The cursor and the printout
// read them.
using ViewTable = std::array<SampleRecord, graphlayout::PlotWidth>;
using GraphTable = SampleRing<SampleTables::GraphCount>;
// The record with that index from the store, nothing at or beyond its end; throws InOutError.
using SampleReader = std::function<std::optional<SampleRecord>(qint32 index)>;

namespace graphcolours {

inline const QColor Trace(255, 0, 0);
inline const QColor Grid(128, 128, 128);
inline const QColor Cursor(0, 0, 255);
inline const QColor Background(255, 255, 255);
inline const QColor FactorCaption(255, 0, 0);
inline const QColor ScaleValue(0, 0, 0);

} // namespace graphcolours

// x in fixed-point notation with `decimals` decimals, right-aligned in at least `width`
// characters.
QString fixedText(double x, int width, int decimals);

// Sample counts along the bottom edge, i = 0 .. 10.
QString horizontalScaleText(int magnIndex, int i);
// Values beside the horizontal grid lines, i = 0 (lower bound) .. 8 (higher bound).
QString verticalScaleText(qint16 lowerBound, qint16 higherBound, int i);
QString factorCaptionText(const QString& prefixText);
// Seconds per division at a sample period of `sampleTicks` half seconds, with " s".
QString timePerDivisionText(int samplesPerScreen, int sampleTicks);

// Everything the window paints around the plotting area, taken when the window is redrawn.
struct ScaleCaptions {
    bool vertical = false; // no factor and no values while the span is 0
    QString factor;
    std::array<QString, graphlayout::Rows + 1> values;
    std::array<QString, graphlayout::Columns + 1> samples;

    static ScaleCaptions of(const GraphView& view);
    bool operator==(const ScaleCaptions& other) const {
        return vertical == other.vertical && factor == other.factor && values == other.values &&
               samples == other.samples;
    }
    bool operator!=(const ScaleCaptions& other) const { return !(*this == other); }
};

// Top-left corners of the captions in window coordinates.
namespace graphlayout {

inline constexpr QPoint FactorCaptionAt(20, 15);
QPoint verticalValueAt(int i);
QPoint horizontalValueAt(int i);
// "System" 10 points and "Arial" 15 points, at 96 dots per inch.
QFont scaleFont();
QFont factorFont();

} // namespace graphlayout

// How the trace fetching went: entries 0 .. count - 1 hold this drawing's samples.
struct TraceFill {
    int count = 0;
    bool readFailed = false;
};

// Fills the view table for the picture: a following view from the graph table in memory, a
// manual one from the store, one read per shown sample and none beyond the newest. Each entry
// gets the sample's time and reading texts and its value above the lower bound (an overload at
// the top of the range). A failed read ends the fetching; the trace then ends at the last sample
// read and the later entries keep what they held.
TraceFill fillViewSamples(ViewTable& entries, const GraphView& view, qint32 lastIndex,
                          const GraphTable& graph, const SampleReader& read);

// Row of a stored value (above the lower bound, in base units): 279 at the lower bound, 0 at
// and above the top, 280 (just below the area) under the lower bound.
int traceRow(double storedValue, double vertFactor, qint16 vertSpan);
// Column of entry k's point.
inline int traceColumn(int k, int pixelsPerSample) {
    return (k + 1) * pixelsPerSample - 1;
}
// The trace's corners: level with entry 0 at the left edge, then each entry's point.
QVector<QPoint> tracePoints(const ViewTable& entries, int count, int pixelsPerSample,
                            double vertFactor, qint16 vertSpan);

// The plotting area's own painting, on a picture of the area's size.
void paintPlotBackground(QImage& picture);
void paintTrace(QImage& picture, const QVector<QPoint>& points);
// The captions around the plotting area, on the window.
// Only the captions that may reach into `area` (all of them for an empty one): a label of the
// window that changes has the window paint beneath it, and shaping a caption costs as much
// clipped away as drawn.
void paintScaleCaptions(QPainter& canvas, const ScaleCaptions& captions,
                        const QRect& area = QRect());
// Where paintScaleCaptions may draw `captions`.
QRegion scaleCaptionsRegion(const ScaleCaptions& captions);
