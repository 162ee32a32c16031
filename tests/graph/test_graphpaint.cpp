/*
 * Checks the drawing side of the graph in three stages: the caption texts and their places, the
 * filling of a ViewTable with the samples in view, and the conversion of those samples to points
 * and pixels. A view that follows the newest sample must be filled from the in-memory tables,
 * while one set by hand reads the store through a SampleReader. Records carry a tag in their time
 * text that shows which of the two sources they came from. Pixel tests paint into an image of the
 * plot's size and compare single pixels or count colours.
 */
#include "graph/GraphPaint.h"

#include "support/FakeStore.h"
#include "support/TestMain.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

// The time text joins tag and index, so one comparison proves both source and position: sample(7,
// "f", 3) has the time text "f7" and the reading "3 V".
SampleRecord sample(qint32 index, const QString& tag, double value) {
    SampleRecord r;
    r.TimeText = QStringLiteral("%1%2").arg(tag).arg(index);
    r.ReadingText = QStringLiteral("%1 V").arg(value);
    r.Value = value;
    return r;
}

// The in-memory tables after `count` samples of value index mod 4, tagged "m".
std::unique_ptr<SampleTables> tablesWith(qint32 count) {
    auto tables = std::make_unique<SampleTables>();
    for (qint32 i = 0; i < count; ++i) {
        const qint32 index = tables->advance();
        const SampleRecord r = sample(index, QStringLiteral("m"), index % 4);
        tables->add(r, r.Value);
    }
    return tables;
}

// What the store holds: records tagged "f".
SampleRecord stored(qint32 index) {
    return sample(index, QStringLiteral("f"), index % 4);
}

// For views that follow the newest sample: a single read ends the whole test run, so a fill that
// falls back on the store cannot pass with the right values.
SampleReader noReads() {
    return [](qint32 index) -> std::optional<SampleRecord> {
        qFatal("the store was read (record %d) while the view follows", int(index));
        return std::nullopt;
    };
}

// Steps the magnification from wherever a new view starts, so the tests don't depend on that
// default. An index the view cannot reach would keep one of the loops running for ever.
GraphView following(int magnIndex) {
    GraphView view;
    while (view.magnIndex() > magnIndex)
        view.magnSmaller();
    while (view.magnIndex() < magnIndex)
        view.magnGreater();
    return view;
}

// The view is placed by its last shown sample, not its first. With 100 samples to a screen, first
// = 0 asks for sample 99 at the right edge. This also takes the view off following, so that
// filling it goes to the store.
GraphView manualAt(qint32 first) {
    GraphView view;
    view.lastValue(first + view.samplesPerScreen() - 1);
    return view;
}

// Both ends are included, as in tagged() below, so entries 0 to count - 1 compare with samples
// first to first + count - 1.
QStringList times(const ViewTable& entries, int from, int to) {
    QStringList result;
    for (int k = from; k <= to; ++k)
        result << entries[std::size_t(k)].TimeText;
    return result;
}

QStringList tagged(const QString& tag, qint32 from, qint32 to) {
    QStringList result;
    for (qint32 i = from; i <= to; ++i)
        result << tag + QString::number(i);
    return result;
}

int countPixels(const QImage& image, const QColor& colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

// A new QImage holds undefined pixels, so the background has to be painted before any pixel is
// looked at.
QImage plotPicture() {
    QImage picture(graphlayout::PlotWidth, graphlayout::PlotHeight, QImage::Format_RGB32);
    paintPlotBackground(picture);
    return picture;
}

} // namespace

class GraphPaintTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row.
    // Renaming only one of the two breaks the pair.
    void horizontalScale_data();
    void horizontalScale();
    void verticalScale_data();
    void verticalScale();
    void factorCaption_data();
    void factorCaption();
    void timePerDivision_data();
    void timePerDivision();
    void captionPlaces();
    void captionsOfPartAreAsOfTheWhole();
    void captionsStayInTheirRegion();
    void traceRows_data();
    void traceRows();
    void tracePointsOfThreeSamples();
    void followingFillsFromMemory_data();
    void followingFillsFromMemory();
    void fillRebasesAndMarksOverloads();
    void manualFillReadsOnlyTheShownSamples_data();
    void manualFillReadsOnlyTheShownSamples();
    void manualFillStopsAtAFailedRead();
    void gridPixels();
    void tracePixelsAndClipping();
};

void GraphPaintTest::horizontalScale_data() {
    QTest::addColumn<int>("magnIndex");
    QTest::addColumn<QString>("labels");

    QTest::newRow("1:4") << 1 << "  0| 40| 80|120|160|200|240|280|320|360|400";
    QTest::newRow("1:1") << 3 << "  0| 10| 20| 30| 40| 50| 60| 70| 80| 90|100";
    // At 25 samples to a screen a division is 2.5 samples, hence the decimal and the wider field.
    // The last label is written without it, in the narrower field of the whole numbers.
    QTest::newRow("4:1 keeps its decimal but for 25")
        << 5 << "  0.0|  2.5|  5.0|  7.5| 10.0| 12.5| 15.0| 17.5| 20.0| 22.5| 25";
    QTest::newRow("10:1") << 6 << "  0|  1|  2|  3|  4|  5|  6|  7|  8|  9| 10";
}

void GraphPaintTest::horizontalScale() {
    QFETCH(int, magnIndex);
    QFETCH(QString, labels);
    QStringList texts;
    for (int i = 0; i <= 10; ++i)
        texts << horizontalScaleText(magnIndex, i);
    QCOMPARE(texts.join('|'), labels);
}

void GraphPaintTest::verticalScale_data() {
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("higher");
    QTest::addColumn<QString>("labels");

    QTest::newRow("0 to 4") << 0 << 4 << "0|0.5|1.0|1.5|2.0|2.5|3.0|3.5|4.0";
    QTest::newRow("-400 to 400") << -400 << 400
                                 << "-400.0|-300.0|-200.0|-100.0|0|100.0|200.0|300.0|400.0";
    // One of the eight divisions is 750 / 8 = 93.75. From three decimals at most two trailing
    // zeros are dropped: 187.500 gives 187.5 and 750.000 gives 750.0, while an exact zero is
    // written as a bare 0.
    QTest::newRow("at most two zeros go")
        << 0 << 750 << "0|93.75|187.5|281.25|375.0|468.75|562.5|656.25|750.0";
    QTest::newRow("eighths keep three decimals")
        << 0 << 1 << "0|0.125|0.25|0.375|0.5|0.625|0.75|0.875|1.0";
    QTest::newRow("running downwards") << 10 << -10 << "10.0|7.5|5.0|2.5|0|-2.5|-5.0|-7.5|-10.0";
}

void GraphPaintTest::verticalScale() {
    QFETCH(int, lower);
    QFETCH(int, higher);
    QFETCH(QString, labels);
    QStringList texts;
    for (int i = 0; i <= 8; ++i)
        texts << verticalScaleText(qint16(lower), qint16(higher), i);
    QCOMPARE(texts.join('|'), labels);
}

void GraphPaintTest::factorCaption_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("caption");
    QTest::newRow("micro") << "u"
                           << "u (1E-6)";
    QTest::newRow("milli") << "m"
                           << "m (1E-3)";
    QTest::newRow("blank") << " "
                           << " (1)";
    // An empty prefix gives the same caption as a blank one, including the leading space.
    QTest::newRow("empty") << ""
                           << " (1)";
    QTest::newRow("kilo") << "k"
                          << "k (1E3)";
    QTest::newRow("mega") << "M"
                          << "M (1E6)";
}

void GraphPaintTest::factorCaption() {
    QFETCH(QString, prefix);
    QFETCH(QString, caption);
    QCOMPARE(factorCaptionText(prefix), caption);
}

void GraphPaintTest::timePerDivision_data() {
    QTest::addColumn<int>("samplesPerScreen");
    QTest::addColumn<int>("sampleTicks");
    QTest::addColumn<QString>("text");
    QTest::newRow("1:1 at one second") << 100 << 2 << " 10.0 s";
    QTest::newRow("10:1 at one second") << 10 << 2 << "  1.0 s";
    // A division is a tenth of the screen and a tick is half a second: 25 / 10 * 1 * 0.5 = 1.25 s,
    // shown as 1.3. The number is padded to five places, and a longer one widens the text instead
    // of being cut.
    QTest::newRow("4:1 at half a second rounds up") << 25 << 1 << "  1.3 s";
    QTest::newRow("as fast as the meter answers") << 100 << 0 << "  0.0 s";
    QTest::newRow("a long period takes more room") << 400 << 200000 << "4000000.0 s";
}

void GraphPaintTest::timePerDivision() {
    QFETCH(int, samplesPerScreen);
    QFETCH(int, sampleTicks);
    QFETCH(QString, text);
    QCOMPARE(timePerDivisionText(samplesPerScreen, sampleTicks), text);
}

void GraphPaintTest::captionPlaces() {
    // Vertical captions count from the bottom up, 280 / 8 = 35 pixels apart, and horizontal ones
    // from the left, 400 / 10 = 40 pixels apart.
    QCOMPARE(graphlayout::verticalValueAt(0), QPoint(10, 328));
    QCOMPARE(graphlayout::verticalValueAt(8), QPoint(10, 48));
    QCOMPARE(graphlayout::horizontalValueAt(0), QPoint(61, 341));
    QCOMPARE(graphlayout::horizontalValueAt(10), QPoint(461, 341));

    GraphView view;
    // The vertical captions are shown only for a view with a span, so this condition is checked
    // before the flag that depends on it.
    QVERIFY(view.vertSpan() != 0);
    QVERIFY(ScaleCaptions::of(view).vertical);
}

void GraphPaintTest::captionsOfPartAreAsOfTheWhole() {
    // A repaint of part of the window, as a changing label beneath asks for it, leaves out the
    // captions outside the part and draws the same pixels inside it.
    const ScaleCaptions captions = ScaleCaptions::of(GraphView());
    // The clip is the same in both pictures of a pair, so only the area argument can make them
    // differ. An empty area leaves out no caption.
    const auto drawn = [&captions](const QRect& clip, const QRect& area) {
        QImage image(520, 370, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setClipRect(clip);
        paintScaleCaptions(painter, captions, area);
        return image;
    };
    // Several parts cut through captions on purpose. The strip only 3 pixels high, for example,
    // crosses the row of horizontal values, so a caption that is just partly inside must still be
    // drawn.
    for (const QRect& part : {QRect(0, 0, 520, 50), QRect(0, 320, 40, 20), QRect(55, 338, 30, 20),
                              QRect(200, 345, 120, 3), QRect(470, 0, 50, 370)})
        QCOMPARE(drawn(part, part), drawn(part, QRect()));
}

void GraphPaintTest::captionsStayInTheirRegion() {
    // A new scale repaints only the region of the old and the new captions: nothing of them
    // may be drawn outside it.
    ScaleCaptions wide = ScaleCaptions::of(GraphView());
    // Long texts in every place stretch the captions as far as they are likely to go; the captions
    // of a new view alone would be too short to reach past a region that is too tight.
    wide.vertical = true;
    wide.factor = QStringLiteral("m (1E-3)");
    wide.values.fill(QStringLiteral("-8888.8"));
    wide.samples.fill(QStringLiteral("88888"));
    for (const ScaleCaptions& captions : {ScaleCaptions::of(GraphView()), wide}) {
        // Larger than the picture in the test above, so that text running out to the right or
        // below still lands on pixels that are compared.
        QImage image(700, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            // Painting is allowed everywhere except in the region, so any pixel that is not white
            // afterwards was drawn outside it.
            painter.setClipRegion(QRegion(image.rect()) - scaleCaptionsRegion(captions));
            paintScaleCaptions(painter, captions);
        }
        QImage blank(image.size(), QImage::Format_RGB32);
        blank.fill(Qt::white);
        QCOMPARE(image, blank);
    }
}

void GraphPaintTest::traceRows_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("span");
    QTest::addColumn<int>("row");

    // The rows follow 279 - value * 280 / (factor * span), rounded and held at 0 at the top. Half
    // of a span of 4 gives 279 - 140 = 139.
    QTest::newRow("lower bound") << 0.0 << 1.0 << 4 << 279;
    QTest::newRow("upper bound") << 4.0 << 1.0 << 4 << 0;
    QTest::newRow("above the upper bound") << 5.0 << 1.0 << 4 << 0;
    QTest::newRow("half way") << 2.0 << 1.0 << 4 << 139;
    QTest::newRow("below the lower bound") << -0.5 << 1.0 << 4 << 280;
    // Rounding alone would give 279 here. A value below the bound goes to row 280 however small
    // the difference, one row under the picture, so that it is not drawn as if it lay on the
    // bound.
    QTest::newRow("just below the lower bound") << -0.001 << 1.0 << 4 << 280;
    QTest::newRow("within the bottom row") << 0.00357 << 1.0 << 4 << 279;
    QTest::newRow("millivolts") << 0.1 << 1E-3 << 400 << 209;
    // The half is rounded after the subtraction from 279: 278.5 goes down to 278, and 277.5 in the
    // next row goes up to 278. Rounding the height first would give 279 and 277.
    QTest::newRow("halves to even, down") << 0.5 << 1.0 << 280 << 278;
    QTest::newRow("halves to even, up") << 1.5 << 1.0 << 280 << 278;
    QTest::newRow("mirrored range, higher bound") << -8.0 << 1.0 << -8 << 0;
}

void GraphPaintTest::traceRows() {
    QFETCH(double, stored);
    QFETCH(double, factor);
    QFETCH(int, span);
    QFETCH(int, row);
    QCOMPARE(traceRow(stored, factor, qint16(span)), row);
}

void GraphPaintTest::tracePointsOfThreeSamples() {
    ViewTable entries;
    entries[0].Value = 0;
    entries[1].Value = 2;
    entries[2].Value = 4;
    const QVector<QPoint> points = tracePoints(entries, 3, 4, 1.0, 4);
    // A sample ends at the last pixel of its step, x = (k + 1) * 4 - 1, and a starting point at x
    // = 0 repeats the first sample's row. Three samples therefore give four points, and no samples
    // give none.
    QCOMPARE(points, (QVector<QPoint>{{0, 279}, {3, 279}, {7, 139}, {11, 0}}));
    QVERIFY(tracePoints(entries, 0, 4, 1.0, 4).isEmpty());
}

void GraphPaintTest::followingFillsFromMemory_data() {
    QTest::addColumn<int>("magnIndex");
    QTest::addColumn<qint32>("samples");
    QTest::addColumn<qint32>("firstSample");
    QTest::addColumn<int>("count");

    QTest::newRow("first screen filling") << 3 << 3 << 0 << 3;
    // The newest sample, 149, stands at the right edge, so a screen of 100 begins at 149 - 99 =
    // 50.
    QTest::newRow("1:1, table not yet sliding") << 3 << 150 << 50 << 100;
    QTest::newRow("1:4, table full") << 1 << 400 << 0 << 400;
    QTest::newRow("1:4, 1000 samples") << 1 << 1000 << 600 << 400;
    QTest::newRow("10:1, 1000 samples") << 6 << 1000 << 990 << 10;
}

void GraphPaintTest::followingFillsFromMemory() {
    QFETCH(int, magnIndex);
    QFETCH(qint32, samples);
    QFETCH(qint32, firstSample);
    QFETCH(int, count);

    const auto tables = tablesWith(samples);
    GraphView view = following(magnIndex);
    ViewTable entries;
    const TraceFill fill =
        fillViewSamples(entries, view, tables->lastIndex(), tables->graphSamples(), noReads());
    QCOMPARE(fill.count, count);
    QVERIFY(!fill.readFailed);
    QCOMPARE(times(entries, 0, count - 1),
             tagged(QStringLiteral("m"), firstSample, firstSample + count - 1));
}

void GraphPaintTest::fillRebasesAndMarksOverloads() {
    SampleTables tables;
    const auto add = [&](const QString& reading, double value) {
        tables.advance();
        SampleRecord r;
        r.ReadingText = reading;
        r.FunctionCode = QStringLiteral("DC");
        r.Value = value;
        tables.add(r, value);
    };
    add(QStringLiteral("1.000 V"), 1);
    add(QStringLiteral("OL "), 40);
    add(QStringLiteral("-3.000 V"), -3);

    GraphView view;
    // The range runs from -10 to 40, a span of 50. Filled values are measured from the lower
    // bound, which puts the bottom of the plot at 0, as traceRow expects.
    view.setManualRange(40, -10, 2);
    view.followNewest(tables.lastIndex());
    ViewTable entries;
    // A marker left in the table beforehand: it survives only if the fill leaves this field alone.
    entries[1].FunctionCode = QStringLiteral("old");
    const TraceFill fill =
        fillViewSamples(entries, view, tables.lastIndex(), tables.graphSamples(), noReads());
    QCOMPARE(fill.count, 3);
    QCOMPARE(entries[0].Value, 11.0); // above the lower bound of -10
    QCOMPARE(entries[1].Value, 50.0); // an overload stands at the top: factor x span
    QCOMPARE(entries[2].Value, 7.0);
    QCOMPARE(entries[0].ReadingText, QStringLiteral("1.000 V"));
    QCOMPARE(entries[1].FunctionCode, QStringLiteral("old")); // the function is not taken
}

void GraphPaintTest::manualFillReadsOnlyTheShownSamples_data() {
    QTest::addColumn<qint32>("first");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<qint32>("storeRecords");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("reads");

    QTest::newRow("a full screen") << 0 << 99 << 100 << 100 << 100;
    QTest::newRow("fewer samples than a screen") << 0 << 49 << 50 << 50 << 50;
    // The limit is the newest index handed in, not the number of records in the store.
    QTest::newRow("records beyond the newest are not read") << 0 << 49 << 500 << 50 << 50;
    QTest::newRow("deep in three million samples") << 2000000 << 2999999 << 3000000 << 100 << 100;
    // The read of record 60 finds nothing and ends the fill, hence 61 reads for 60 samples.
    // Running out of records is not a failed read.
    QTest::newRow("store ends before the newest") << 0 << 99 << 60 << 60 << 61;
}

void GraphPaintTest::manualFillReadsOnlyTheShownSamples() {
    QFETCH(qint32, first);
    QFETCH(qint32, lastIndex);
    QFETCH(qint32, storeRecords);
    QFETCH(int, count);
    QFETCH(int, reads);

    FakeStore store(stored);
    store.count = storeRecords;
    // Memory holds a single sample tagged "m", so a full set of "f" entries can only have come
    // from the store.
    const auto tables = tablesWith(1);
    const GraphView view = manualAt(first);
    ViewTable entries;
    const TraceFill fill =
        fillViewSamples(entries, view, lastIndex, tables->graphSamples(), store.reader());
    QCOMPARE(fill.count, count);
    QVERIFY(!fill.readFailed);
    QCOMPARE(store.reads.size(), reads);
    QCOMPARE(store.reads.front(), first);
    QCOMPARE(times(entries, 0, count - 1), tagged(QStringLiteral("f"), first, first + count - 1));
}

void GraphPaintTest::manualFillStopsAtAFailedRead() {
    FakeStore store(stored);
    store.count = 100;
    store.failAt = 30;
    const auto tables = tablesWith(1);
    ViewTable entries;
    entries[30].TimeText = QStringLiteral("before");
    const TraceFill fill =
        fillViewSamples(entries, manualAt(0), 99, tables->graphSamples(), store.reader());
    QVERIFY(fill.readFailed);
    QCOMPARE(fill.count, 30);
    // Records 0 to 29 succeed and the read of record 30 fails. The fill does not try the ones
    // after it, and it keeps what it already has.
    QCOMPARE(store.reads.size(), 31);
    QCOMPARE(entries[29].TimeText, QStringLiteral("f29"));
    QCOMPARE(entries[30].TimeText, QStringLiteral("before"));
}

void GraphPaintTest::gridPixels() {
    const QImage picture = plotPicture();
    const QColor grey = graphcolours::Grid;
    // Vertical lines at x = 39, 79, ..., 359 and horizontal ones at y = 34, 69, ..., 244, dotted
    // from their start; nothing on the edges.
    QCOMPARE(picture.pixelColor(39, 0), grey);
    QCOMPARE(picture.pixelColor(39, 1), graphcolours::Background);
    QCOMPARE(picture.pixelColor(359, 278), grey);
    QCOMPARE(picture.pixelColor(0, 34), grey);
    QCOMPARE(picture.pixelColor(398, 244), grey);
    QCOMPARE(picture.pixelColor(399, 244), graphcolours::Background);
    QCOMPARE(picture.pixelColor(40, 0), graphcolours::Background);
    QCOMPARE(picture.pixelColor(0, 35), graphcolours::Background);
    for (int y = 0; y < 280; ++y)
        QCOMPARE(picture.pixelColor(399, y), graphcolours::Background);
    for (int x = 0; x < 400; ++x)
        QCOMPARE(picture.pixelColor(x, 279), graphcolours::Background);
    // Nine vertical lines have a dot on every other of 280 rows, seven horizontal ones on every
    // other of 400 columns. No dot is counted twice: the horizontal dots are at even x, while the
    // vertical lines stand at odd x.
    QCOMPARE(countPixels(picture, grey), 9 * 140 + 7 * 200);
    // The two colours add up to the whole picture, so there is no third one, such as from smoothed
    // edges.
    QCOMPARE(countPixels(picture, grey) + countPixels(picture, graphcolours::Background),
             400 * 280);
}

void GraphPaintTest::tracePixelsAndClipping() {
    QImage picture = plotPicture();
    ViewTable entries;
    entries[0].Value = 2;  // row 139
    entries[1].Value = -1; // below the lower bound: row 280, off the picture
    entries[2].Value = -1;
    entries[3].Value = 9; // above the top: row 0
    const int step = 40;
    // With a step of 40 the points are (0, 139), (39, 139), (79, 280), (119, 280) and (159, 0).
    paintTrace(picture, tracePoints(entries, 4, step, 1.0, 4));

    const QColor red = graphcolours::Trace;
    for (int x = 0; x <= 39; ++x)
        QCOMPARE(picture.pixelColor(x, 139), red);
    for (int x = 80; x < 119; ++x) // (79, 280) to (119, 280) is not on the picture
        QCOMPARE(picture.pixelColor(x, 279), graphcolours::Background);
    // A value above the range is held at the top row and stays visible, unlike one below it.
    QCOMPARE(picture.pixelColor(159, 0), red);
    int onBottomRow = 0;
    for (int x = 0; x < 400; ++x)
        onBottomRow += picture.pixelColor(x, 279) == red;
    // Both lines are steep, so each puts a single pixel in a row; more than two would mean that
    // the stretch along row 280 had been pulled into the picture.
    QCOMPARE(onBottomRow, 2); // where the lines cross it on the way down and up
}

TORVIK_TEST_MAIN(GraphPaintTest)
#include "test_graphpaint.moc"
