/*
 * Tests the printed graph from bare arithmetic up to a finished PDF. Layout and scale texts are
 * compared as computed values; printGraphPage then draws on a RecordingCanvas, whose operations
 * are compared in drawing order. The job tests run GraphPrinter against a FakePrintService, whose
 * callbacks look at the dialog or interfere while a job is running. The two PDF tests use a real
 * QPrinter and read the file back. The fixture is rebuilt for each test function and data row, so
 * samples, dialog state and recorded calls do not carry over.
 */
#include "graph/GraphPrint.h"

#include "core/SampleStore.h"
#include "core/SampleTables.h"
#include "fakes/FakeDialogs.h"
#include "graph/Graph.h"
#include "platform/Exception.h"
#include "print/Print.h"
#include "print/PrintSpool.h"
#include "support/FakePrintService.h"
#include "support/PdfPages.h"
#include "support/TestMain.h"
#include "tests/graph/GraphRig.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace {

// Lines drawn with the trace's pen.
int traceLines(const Page& page) {
    // The pen width alone tells the trace from the grid, whose lines have width 1. Each printed
    // sample adds one line, the first one starting at the left edge, so the count equals the
    // number of samples on the page.
    return int(std::count_if(page.begin(), page.end(), [](const DrawOp& op) {
        return op.kind == DrawOp::Line && op.pen.width == 6;
    }));
}

// One string for each operation, in drawing order, so a single list comparison covers position,
// text, font and sequence, and a failure points at the first operation that differs.
QStringList described(const Page& page) {
    QStringList out;
    for (const DrawOp& op : page)
        out << op.describe();
    return out;
}

// An entry in volts made without a window: 5.0 gives the reading "5 V" and the value 5. The time
// is the same in each entry, so tests built on it cannot tell samples apart by time.
SampleRecord entry(double storedValue) {
    SampleRecord r;
    r.TimeText = QStringLiteral("10:00:00");
    r.ReadingText = QStringLiteral("%1 V").arg(storedValue);
    r.Value = storedValue;
    return r;
}

// Page objects of a PDF file; the page tree ("/Type /Pages") is not one.
int pdfPages(const QString& path) {
    QFile file(path);
    // -1 sets a file that cannot be opened apart from a readable one without page objects, which
    // gives 0.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so binary streams in the file cannot break the
    // search. Only page objects stored uncompressed are found this way.
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"))));
}

} // namespace

// QTest::addColumn and QFETCH need the type registered with Qt's meta-type system, and the macro
// has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PageMetrics)

class TestGraphPrint : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pageLayout_data();
    void pageLayout();
    void scaleTexts_data();
    void scaleTexts();
    void traceHeldInsideTheFrame_data();
    void traceHeldInsideTheFrame();
    void titleFitsUnderSevenPercent_data();
    void titleFitsUnderSevenPercent();

    void wholePage();
    void leftColumn_data();
    void leftColumn();
    void noSamplesNoTrace();

    void jobPrintsTheScreensTrace();
    void pageFollowsTheScreensLastTrace_data();
    void pageFollowsTheScreensLastTrace();
    void cancelDuringJob();
    void cancelWhileIdleDoesNothing();
    void secondPrintWhileRunning();
    void printerFailureHidesTheDialog();
    void printsOneLandscapePdfPage();
    void pdfPageAsLaidOut_data();
    void pdfPageAsLaidOut();

private:
    // GraphPrinter works on the other three, so it is declared last: members are destroyed in
    // reverse order, which keeps its references valid to the end.
    std::unique_ptr<GraphRig> rig_;
    std::unique_ptr<FakePrintService> printer_;
    std::unique_ptr<TPrintWindow> dialog_;
    std::unique_ptr<GraphPrinter> graph_;
};

// The printer, the rig's window and the dialog must exist before GraphPrinter is built, since it
// is handed all three as existing objects.
void TestGraphPrint::init() {
    rig_ = std::make_unique<GraphRig>();
    rig_->timeFormat = QStringLiteral("10:00:0%1");
    rig_->show();
    printer_ = std::make_unique<FakePrintService>();
    dialog_ = std::make_unique<TPrintWindow>();
    graph_ = std::make_unique<GraphPrinter>(*printer_, *rig_->window, *dialog_);
}

// Reverse order of init(): graph_ goes first, while the objects it was built on still exist.
void TestGraphPrint::cleanup() {
    graph_.reset();
    dialog_.reset();
    printer_.reset();
    rig_.reset();
}

void TestGraphPrint::pageLayout_data() {
    QTest::addColumn<PageMetrics>("metrics");
    // left top right bottom
    QTest::addColumn<QString>("frame");
    // first and last line across, first and last line down
    QTest::addColumn<QString>("grid");
    // font; x of the first and last value along the bottom, their y; x of the values up the
    // side, y of the lowest and the highest
    QTest::addColumn<QString>("scale");
    // x; y of "Fakt:", the factor, "Time/Div:", the time
    QTest::addColumn<QString>("leftColumn");
    // y and the cell height fitting starts from
    QTest::addColumn<QString>("title");
    // x of samples 0 and 99 at "1:1"
    QTest::addColumn<QString>("trace");

    // A percent is a whole number of units here, so nothing is rounded: the frame runs from 25 to
    // 90 percent across (25 x 32 = 800, 90 x 32 = 2880) and from 20 to 85 percent down (480 and
    // 2040).
    QTest::newRow("3200 x 2400, 32 and 24 a percent")
        << PageMetrics{3200, 2400, 271, 203} << "800 480 2880 2040"
        << "1007 2671 674 1844"
        << "72 748 2828 2112 544 2016 456"
        << "160 720 840 1200 1320"
        << "240 168"
        << "820 2879";
    // 24.8 held as a 6-byte real lies just below 24.8, so 20 and 10 of it fall short.
    QTest::newRow("A4 at 300 dpi, 24.8 a percent down")
        << PageMetrics{3508, 2480, 297, 210} << "877 495 3157 2107"
        << "1104 2928 695 1905"
        << "74 820 3100 2182 596 2078 470"
        << "175 744 868 1240 1364"
        << "247 173"
        << "899 3156";
    // 162.5, 857.5 and 1347.5 go to the even neighbour.
    QTest::newRow("halves to even") << PageMetrics{3250, 2450, 275, 207} << "812 490 2925 2082"
                                    << "1022 2713 688 1882"
                                    << "73 760 2870 2156 552 2058 466"
                                    << "162 735 858 1225 1348"
                                    << "245 171"
                                    << "832 2924";
    QTest::newRow("Letter at 600 dpi") << PageMetrics{6600, 5100, 279, 216} << "1650 1020 5940 4335"
                                       << "2078 5510 1433 3920"
                                       << "153 1543 5833 4488 1122 4281 969"
                                       << "330 1530 1785 2550 2805"
                                       << "510 357"
                                       << "1692 5939";
    // Font heights lose their fraction while the left column is rounded: 3 percent of 826 is 24.78
    // and gives a font of 24, but 30 percent is 247.8 and gives 248.
    QTest::newRow("A4 at 100 dpi") << PageMetrics{1169, 826, 297, 210} << "292 165 1052 702"
                                   << "367 975 231 634"
                                   << "24 273 1033 726 198 693 157"
                                   << "58 248 289 413 454"
                                   << "82 57"
                                   << "299 1051";
}

// Needs no canvas, as the layout follows from the metrics alone. Only the inner grid lines are
// asked for, 1 to 9 across and 1 to 7 down, because the frame itself takes the place of the outer
// ones.
void TestGraphPrint::pageLayout() {
    QFETCH(PageMetrics, metrics);
    const GraphPageLayout p = GraphPageLayout::fromMetrics(metrics);
    // Joins a group of coordinates into one string, so a failing row shows the whole group instead
    // of stopping at its first wrong number.
    const auto join = [](std::initializer_list<int> values) {
        QStringList s;
        for (int v : values)
            s << QString::number(v);
        return s.join(' ');
    };
    QTEST(join({p.left, p.top, p.right, p.bottom}), "frame");
    QTEST(
        join({p.verticalGridX(1), p.verticalGridX(9), p.horizontalGridY(1), p.horizontalGridY(7)}),
        "grid");
    QTEST(join({p.scaleFontHeight, p.horizontalValueX(0), p.horizontalValueX(10),
                p.horizontalValueY, p.verticalValueX, p.verticalValueY(0), p.verticalValueY(8)}),
          "scale");
    QTEST(join({p.leftColumnX, p.leftColumnY(0), p.leftColumnY(1), p.leftColumnY(2),
                p.leftColumnY(3)}),
          "leftColumn");
    QTEST(join({p.titleY, p.titleHeight}), "title");
    QTEST(join({p.traceX(0, 100), p.traceX(99, 100)}), "trace");
}

void TestGraphPrint::scaleTexts_data() {
    QTest::addColumn<QString>("kind"); // "h" along the bottom, "v" up the side
    QTest::addColumn<int>("a");        // magnification step, or the lower bound
    QTest::addColumn<int>("b");        // unused, or the higher bound
    QTest::addColumn<QStringList>("texts");

    // 100 samples fill the width, so each of the ten divisions adds 10. The texts are padded on
    // the left to three characters.
    QTest::newRow("1:1") << "h" << 3 << 0 << QStringList{"  0", " 10", " 20", " 30", " 40", " 50",
                                                         " 60", " 70", " 80", " 90", "100"};
    QTest::newRow("1:4") << "h" << 1 << 0 << QStringList{"  0", " 40", " 80", "120", "160", "200",
                                                         "240", "280", "320", "360", "400"};
    // Unlike the screen, the last value keeps its decimal too.
    QTest::newRow("4:1") << "h" << 5 << 0
                         << QStringList{"  0.0", "  2.5", "  5.0", "  7.5", " 10.0", " 12.5",
                                        " 15.0", " 17.5", " 20.0", " 22.5", " 25.0"};
    // Each step is an eighth of the span, 4 / 8 = 0.5. Zero is printed bare as "0", without
    // decimal or padding; the others are padded to four characters.
    QTest::newRow("bounds 0 and 4")
        << "v" << 0 << 4
        << QStringList{"0", " 0.5", " 1.0", " 1.5", " 2.0", " 2.5", " 3.0", " 3.5", " 4.0"};
    QTest::newRow("bounds -400 and 400")
        << "v" << -400 << 400 << QStringList{"-400.0", "-300.0", "-200.0", "-100.0", "0",
                                             "100.0",  "200.0",  "300.0",  "400.0"};
    // Eighths to one decimal, halves away from zero; no zeros are removed.
    QTest::newRow("bounds 0 and 1")
        << "v" << 0 << 1
        << QStringList{"0", " 0.1", " 0.3", " 0.4", " 0.5", " 0.6", " 0.8", " 0.9", " 1.0"};
    QTest::newRow("bounds 0 and 750: 93.75 with one decimal")
        << "v" << 0 << 750
        << QStringList{"0", "93.8", "187.5", "281.3", "375.0", "468.8", "562.5", "656.3", "750.0"};
    // The span is negative, -20, so each step adds -2.5 to the lower bound of 10 and the values
    // fall from the bottom of the page to the top.
    QTest::newRow("higher below lower")
        << "v" << 10 << -10
        << QStringList{"10.0", " 7.5", " 5.0", " 2.5", "0", "-2.5", "-5.0", "-7.5", "-10.0"};
    // Every value is the lower bound: the span no longer matters.
    QTest::newRow("bounds 0 and 0 after vertical Auto")
        << "v" << 0 << 0 << QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0"};
}

void TestGraphPrint::scaleTexts() {
    QFETCH(QString, kind);
    QFETCH(int, a);
    QFETCH(int, b);
    QStringList texts;
    if (kind == "h") {
        // Both loops include their upper limit: ten divisions have eleven values, eight divisions
        // have nine.
        for (int i = 0; i <= 10; ++i)
            texts << printedHorizontalScaleText(a, i);
    } else {
        for (int i = 0; i <= 8; ++i)
            texts << printedVerticalScaleText(qint16(a), qint16(b), i);
    }
    QTEST(texts, "texts");
}

// traceY gets the span but no lower bound, so the value it is given counts from the bottom edge: y
// = 2040 - 1560 x stored / (factor x span), held between 480 and 2040.
void TestGraphPrint::traceHeldInsideTheFrame_data() {
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("vertFactor");
    QTest::addColumn<int>("vertSpan");
    QTest::addColumn<int>("y");

    // Frame rows 480 to 2040 on 3200 x 2400; 390 units a volt over a span of 4.
    QTest::newRow("at the lower bound: bottom edge") << 0.0 << 1.0 << 4 << 2040;
    QTest::newRow("below the lower bound: bottom edge, not below it") << -1.0 << 1.0 << 4 << 2040;
    // Far outside the range of int, so the value has to be limited before it is converted;
    // converting such a double to int is undefined in C++.
    QTest::newRow("far below") << -1e30 << 1.0 << 4 << 2040;
    QTest::newRow("at the upper bound: top edge") << 4.0 << 1.0 << 4 << 480;
    QTest::newRow("above the upper bound: top edge") << 5.0 << 1.0 << 4 << 480;
    QTest::newRow("overload, stored as the top of the scale") << 4.0 << 1.0 << 4 << 480;
    QTest::newRow("middle") << 2.0 << 1.0 << 4 << 1260;
    // 390 / 3 = 130 units above the bottom edge, 2040 - 130 = 1910, although a third has no exact
    // binary form.
    QTest::newRow("a third of a volt rounds") << 1.0 / 3 << 1.0 << 4 << 1910;
    // 0.003 V divided by the factor 1e-3 is 3 of 4 scale units: 2040 - 3 x 390 = 870.
    QTest::newRow("millivolt factor") << 0.003 << 1e-3 << 4 << 870;
    // Value and span are both negative, so their quotient is positive: -1 / -4 is a quarter of the
    // height, 2040 - 390 = 1650.
    QTest::newRow("mirrored range") << -1.0 << 1.0 << -4 << 1650;
    // Comparisons with NaN are false, so a limit built from less-than and greater-than does not
    // catch it by itself; the page still has to get a defined row.
    QTest::newRow("not a number: bottom edge") << qQNaN() << 1.0 << 4 << 2040;
}

void TestGraphPrint::traceHeldInsideTheFrame() {
    QFETCH(double, stored);
    QFETCH(double, vertFactor);
    QFETCH(int, vertSpan);
    const GraphPageLayout page = GraphPageLayout::fromMetrics({3200, 2400, 271, 203});
    QTEST(page.traceY(stored, vertFactor, qint16(vertSpan)), "y");
}

void TestGraphPrint::titleFitsUnderSevenPercent_data() {
    QTest::addColumn<int>("shortfall");
    QTest::addColumn<int>("fixedHeight");
    QTest::addColumn<int>("height");

    // Fitting starts at 168 and goes down in steps of 5 until the measured text is lower than 168.
    // With a shortfall of 1 the text measures 167 at once, so the first size stays.
    QTest::newRow("text lower than its cell") << 1 << 0 << 168;
    // At 168 the text measures 168, which is not lower than the limit; one step later it measures
    // 163 and fits.
    QTest::newRow("text as high as its cell: one step of 5") << 0 << 0 << 163;
    // A device whose smallest font is still too high: the steps end above 0 (168 - 33 x 5).
    QTest::newRow("never low enough") << 0 << 1000 << 3;
}

void TestGraphPrint::titleFitsUnderSevenPercent() {
    QFETCH(int, shortfall);
    QFETCH(int, fixedHeight);

    RecordingCanvas canvas;
    // These two settings control the text height the canvas reports, which lets the test steer the
    // fitting without depending on real font metrics.
    canvas.heightShortfall = shortfall;
    canvas.fixedHeight = fixedHeight;
    GraphView view;
    ViewTable samples{};
    // The last two values are the number of samples in the trace and the sample interval in half
    // seconds. With no samples the table stays unused, and the title is all that matters here.
    printGraphPage(canvas, GraphPageLayout::fromMetrics({3200, 2400, 271, 203}),
                   {view, samples, 0, 2});

    // The title is the first thing drawn on the page, so no search is needed.
    const DrawOp& title = canvas.page.first();
    QCOMPARE(title.text, QStringLiteral("TORVIK - Multimeter"));
    QVERIFY(title.font.bold && title.font.italic && !title.font.underline);
    // The canvas gives the title a width of 190 whatever the font height, so x is 1505 in all
    // three rows.
    QTEST(title.font.height, "height");
    // Centred by the width of the text in its font.
    QCOMPARE(title.x1, (3200 - 190) / 2);
    QCOMPARE(title.y1, 240);
}

// Pins down a complete page, operation by operation. Besides an ordinary sample, the table holds
// one value above the range, one below it, and one that lies past the sample count.
void TestGraphPrint::wholePage() {
    GraphView view;
    view.setManualRange(4, 0, DefaultFactorItem);
    ViewTable samples{};
    samples[0] = entry(1.0);
    samples[1] = entry(5.0);  // above the upper bound
    samples[2] = entry(-1.0); // below the lower bound
    samples[3] = entry(2.0);  // beyond the last trace drawing
    RecordingCanvas canvas;

    // The count is 3 although four entries are filled: samples[3] must leave no mark on the page.
    printGraphPage(canvas, GraphPageLayout::fromMetrics({3200, 2400, 271, 203}),
                   {view, samples, 3, 2});

    QStringList expected{"T 1505 240 'TORVIK - Multimeter' 168bi", "R 800 480 2880 2040"};
    // Verticals come before horizontals. The formulas start one unit before the frame's left and
    // top edges, 799 and 479, and the horizontals end at 2879, one unit short of the right edge.
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("L %1 480 %1 2040").arg(799 + 208 * i);
    for (int i = 1; i <= 7; ++i)
        expected << QStringLiteral("L 800 %1 2879 %1").arg(479 + 195 * i);
    const QStringList along{"  0", " 10", " 20", " 30", " 40", " 50",
                            " 60", " 70", " 80", " 90", "100"};
    for (int i = 0; i <= 10; ++i)
        expected << QStringLiteral("T %1 2112 '%2' 72").arg(748 + 208 * i).arg(along[i]);
    const QStringList up{"0", " 0.5", " 1.0", " 1.5", " 2.0", " 2.5", " 3.0", " 3.5", " 4.0"};
    // The lowest value is drawn first, so y falls as i grows: "0" at 456 + 195 x 8 = 2016, " 4.0"
    // at 456.
    for (int i = 0; i <= 8; ++i)
        expected << QStringLiteral("T 544 %1 '%2' 72").arg(456 + 195 * (8 - i)).arg(up[i]);
    // Sample i ends at 800 + (i + 1) x 20.8, rounded, less 1: 820.8 gives 820, 841.6 gives 841 and
    // 862.4 gives 861. The first value, 1 V of 4, lies 390 above the bottom edge, at 1650.
    expected << "L 800 1650 820 1650" // level with the first sample from the left edge
             << "L 820 1650 841 480"  // held on the top edge
             << "L 841 480 861 2040"  // held on the bottom edge
             << "T 160 720 'Fakt:' 72u"
             << "T 160 840 ' (1)' 72"
             << "T 160 1200 'Time/Div:' 72u"
             << "T 160 1320 ' 10.0 s' 72";
    QCOMPARE(described(canvas.page), expected);

    // Frame black 4, grid grey dotted 1, trace black 6; outlines only, black Arial throughout.
    for (const DrawOp& op : canvas.page) {
        if (op.kind == DrawOp::Rect)
            QCOMPARE(op.pen, (PrintPen{Qt::black, Qt::SolidLine, 4}));
        if (op.kind == DrawOp::Line && op.pen.width == 1)
            QCOMPARE(op.pen, (PrintPen{QColor(128, 128, 128), Qt::DotLine, 1}));
        // Takes in all widths other than 1, so a line drawn with an unexpected pen fails here
        // instead of slipping past both checks.
        if (op.kind == DrawOp::Line && op.pen.width != 1)
            QCOMPARE(op.pen, (PrintPen{Qt::black, Qt::SolidLine, 6}));
        QCOMPARE(op.brush.style, Qt::NoBrush);
        QCOMPARE(op.font.name, QStringLiteral("Arial"));
        QCOMPARE(op.font.color, QColor(Qt::black));
    }
    QCOMPARE(traceLines(canvas.page), 3);
}

// A division holds a tenth of the samples on a screen, and a tick is half a second: time = samples
// per screen / 10 x ticks / 2. The number is padded to five characters before the unit.
void TestGraphPrint::leftColumn_data() {
    QTest::addColumn<int>("factorItem"); // -1: the automatic range's empty prefix
    QTest::addColumn<int>("magnSteps");  // from "1:1", negative towards "1:4"
    QTest::addColumn<int>("sampleTicks");
    QTest::addColumn<QString>("factor");
    QTest::addColumn<QString>("time");

    QTest::newRow("micro, 1:1 at 1 s") << 0 << 0 << 2 << "u (1E-6)"
                                       << " 10.0 s";
    QTest::newRow("milli, 10:1 at 1 s") << 1 << 3 << 2 << "m (1E-3)"
                                        << "  1.0 s";
    QTest::newRow("blank prefix, 1:4 at 1 s") << 2 << -2 << 2 << " (1)"
                                              << " 40.0 s";
    // 4:1 shows 25 samples, 2.5 in a division, each half a second: 1.25 s, printed as 1.3.
    QTest::newRow("kilo, 4:1 at 0.5 s: 1.25 rounds up") << 3 << 2 << 1 << "k (1E3)"
                                                        << "  1.3 s";
    QTest::newRow("mega, 1:2 at 10 s") << 4 << -1 << 20 << "M (1E6)"
                                       << "200.0 s";
    // 40 samples in a division at 30 s make 1200.0, six characters. The width of five is a
    // minimum, so nothing is cut off.
    QTest::newRow("no prefix, 1:4 at 30 s: wider than 5") << -1 << -2 << 60 << " (1)"
                                                          << "1200.0 s";
}

void TestGraphPrint::leftColumn() {
    QFETCH(int, factorItem);
    QFETCH(int, magnSteps);
    QFETCH(int, sampleTicks);
    GraphView view;
    // With -1 the view stays in its initial automatic range, whose empty prefix has to print the
    // same " (1)" as the blank one chosen by hand.
    if (factorItem >= 0)
        view.setManualRange(4, 0, factorItem);
    // Only one of the two loops runs, as the sign of magnSteps decides; with 0 the view stays at
    // "1:1".
    for (int i = 0; i < magnSteps; ++i)
        view.magnGreater();
    for (int i = 0; i > magnSteps; --i)
        view.magnSmaller();
    ViewTable samples{};
    RecordingCanvas canvas;

    printGraphPage(canvas, GraphPageLayout::fromMetrics({3200, 2400, 271, 203}),
                   {view, samples, 0, sampleTicks});

    QFETCH(QString, factor);
    QFETCH(QString, time);
    // The left column is drawn last, so its two captions and two values are the final four
    // operations, whatever comes before them.
    QCOMPARE(described(canvas.page.mid(canvas.page.size() - 4)),
             (QStringList{"T 160 720 'Fakt:' 72u", "T 160 840 '" + factor + "' 72",
                          "T 160 1200 'Time/Div:' 72u", "T 160 1320 '" + time + "' 72"}));
}

void TestGraphPrint::noSamplesNoTrace() {
    // An untouched view has both bounds at 0, yet the whole scale is still drawn; only the trace
    // depends on samples.
    GraphView view;
    ViewTable samples{};
    RecordingCanvas canvas;
    printGraphPage(canvas, GraphPageLayout::fromMetrics({3200, 2400, 271, 203}),
                   {view, samples, 0, 2});
    // Title, frame, 16 grid lines, 20 scale values and the left column.
    QCOMPARE(canvas.page.size(), 1 + 1 + 16 + 20 + 4);
    QCOMPARE(traceLines(canvas.page), 0);
}

// Runs a complete job on the fake printer, from the window's samples to the submitted page, and
// follows the dialog through it.
void TestGraphPrint::jobPrintsTheScreensTrace() {
    rig_->add(1.0);
    rig_->add(2.0);
    rig_->add(3.0);
    bool visibleAtStart = false;
    bool visibleDuringJob = false;
    // Shown before the job blocks the program, so that its Cancel can be reached.
    printer_->onOrientation = [&] {
        visibleAtStart = dialog_->isVisible() && dialog_->Tag == GraphPrinter::PrintTag;
    };
    printer_->onPageOut = [&](int) {
        visibleDuringJob = dialog_->isVisible() && dialog_->Tag == GraphPrinter::PrintTag;
    };

    graph_->print();

    QCOMPARE(printer_->calls, (QStringList{"landscape", "title TORVIK - Graph", "begin", "end"}));
    QVERIFY(visibleAtStart);
    QVERIFY(visibleDuringJob);
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!printer_->printing());
    QCOMPARE(printer_->submitted.size(), 1);
    // The automatic range 0..4 V, the samples of the screen's trace at "1:1".
    QStringList trace;
    for (const DrawOp& op : printer_->submitted[0])
        if (op.kind == DrawOp::Line && op.pen.width == 6)
            trace << op.describe();
    // In the range 0 to 4 V a volt is 390 units: 2040 - 390 = 1650 for 1 V, then 1260 and 870.
    // Each line starts where the one before it ended.
    QCOMPARE(trace,
             (QStringList{"L 800 1650 820 1650", "L 820 1650 841 1260", "L 841 1260 861 870"}));

    // The cursor is not printed: the page is the same with it on and moved.
    rig_->window->CursorBox->setChecked(true);
    rig_->window->CursorBoxClick();
    // The cursor line starts at 10, so pressing there grabs it and the move can take it along.
    rig_->window->PaintBoxMouseDown(10);
    rig_->window->PaintBoxMouseMove(200);
    // Makes sure the cursor really moved; otherwise the two pages would be equal without proving
    // anything.
    QCOMPARE(rig_->window->view().cursorX(), 200);
    graph_->print();
    QCOMPARE(printer_->submitted.size(), 2);
    QCOMPARE(described(printer_->submitted[1]), described(printer_->submitted[0]));
}

void TestGraphPrint::pageFollowsTheScreensLastTrace_data() {
    QTest::addColumn<QString>("steps"); // after three samples: R Reset, F First, S sample
    QTest::addColumn<int>("lines");

    // The page takes over the extent of the trace last drawn on the screen, not the number of
    // samples stored. In a manual view the two drift apart until the next redraw.
    QTest::newRow("after Reset: no trace") << "R" << 0;
    QTest::newRow("after Reset and a sample: one") << "RS" << 1;
    // A manual view does not draw new samples, so the page does not show them either: the
    // entries past the screen's trace hold nothing of them.
    QTest::newRow("manual view, two samples later") << "FSS" << 3;
    QTest::newRow("manual view redrawn") << "FSSF" << 5;
}

void TestGraphPrint::pageFollowsTheScreensLastTrace() {
    QFETCH(QString, steps);
    rig_->add(1.0);
    rig_->add(2.0);
    rig_->add(3.0);
    // F switches to a manual view and redraws from the first sample. In "FSSF" the second F brings
    // in the two samples added meanwhile, hence 3 + 2 = 5 lines.
    for (QChar step : steps) {
        if (step == 'R')
            rig_->window->ResetBtnClick();
        else if (step == 'F')
            rig_->window->FirstValueClick();
        else
            rig_->add(0.5);
    }

    graph_->print();

    QCOMPARE(printer_->submitted.size(), 1);
    QTEST(traceLines(printer_->submitted[0]), "lines");
}

// Cancels a job while it is running and checks that nothing is submitted, that only this job's own
// handler runs, and that a later job still prints.
void TestGraphPrint::cancelDuringJob() {
    rig_->add(1.0);
    int listCancels = 0;
    // A list job ran before on the same dialog; its Cancel must not linger.
    runPrintJob(*printer_, *dialog_,
                {0, QStringLiteral("TORVIK - List"), [&] { ++listCancels; }, [] {}});
    // Drops the calls of the list job, so the comparison below sees those of the graph job alone.
    printer_->calls.clear();
    // The user presses Cancel while the page goes out; the click is handled in the abort check.
    printer_->onPageOut = [&](int) {
        // Queued, so the click does not run inside this callback but waits until the job processes
        // events, as a real mouse click would.
        QMetaObject::invokeMethod(dialog_->CancelBtn, &QPushButton::click, Qt::QueuedConnection);
    };

    graph_->print();

    // "end" comes before "abort" because the queued click is only delivered after the page has
    // gone out. Even that late, the page must not be submitted.
    QCOMPARE(printer_->calls,
             (QStringList{"landscape", "title TORVIK - Graph", "begin", "end", "abort"}));
    QVERIFY(printer_->submitted.isEmpty());
    QCOMPARE(listCancels, 0);
    QVERIFY(!printer_->printing());
    QVERIFY(!dialog_->isVisible());

    // The printer is ready for the next job.
    printer_->onPageOut = nullptr;
    graph_->print();
    QCOMPARE(printer_->submitted.size(), 1);
}

void TestGraphPrint::cancelWhileIdleDoesNothing() {
    // Gives the dialog the tag it carries during a graph job, so the click is not ignored merely
    // for belonging to another job. Neither the button nor the direct call may reach the printer.
    dialog_->Tag = GraphPrinter::PrintTag;
    dialog_->CancelBtn->click();
    graph_->CancelGraphPrint();
    QVERIFY(printer_->calls.isEmpty());
}

void TestGraphPrint::secondPrintWhileRunning() {
    QString refused;
    // Starts at a value the callback does not leave behind, so a callback that never ran cannot
    // pass for a refusal.
    int tagAfterRefusal = -1;
    printer_->onPageOut = [&](int) {
        dialog_->Tag = 7; // a refused job must leave the dialog alone
        // Caught inside the callback: the refusal must not travel up through the outer job, which
        // still has to finish.
        try {
            graph_->print();
        } catch (const Exception& e) {
            refused = e.message();
        }
        tagAfterRefusal = dialog_->Tag;
    };

    graph_->print();

    QCOMPARE(refused, QStringLiteral("A print job is already running."));
    QCOMPARE(tagAfterRefusal, 7);
    // One "begin" shows that the refused call never got as far as the printer, and the single page
    // below that the running job survived it.
    QCOMPARE(printer_->calls.count("begin"), 1);
    QCOMPARE(printer_->submitted.size(), 1);
}

// Fails a job at two points, when the printer will not start and when it has started but offers no
// area. Both must let the exception through and still leave the dialog hidden and the printer
// idle.
void TestGraphPrint::printerFailureHidesTheDialog() {
    printer_->beginFails = true;
    try {
        graph_->print();
        // Reached only if print() returns normally; QFAIL records the failure and leaves the
        // function.
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("No printer is available."));
    }
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!printer_->printing());

    // A printer without a printable area: the job is dropped.
    printer_->beginFails = false;
    // A width of 0 comes to light only after the job has begun, so this job has to be closed
    // again, unlike the one above.
    printer_->metrics = PageMetrics{0, 2400, 0, 203};
    printer_->calls.clear();
    try {
        graph_->print();
        QFAIL("no exception");
    } catch (const Exception& e) {
        QCOMPARE(e.message(), QStringLiteral("The printer reports no printable area."));
    }
    // Aborted first and ended afterwards, which closes the job without submitting a page.
    QCOMPARE(printer_->calls.mid(printer_->calls.size() - 2), (QStringList{"abort", "end"}));
    QVERIFY(printer_->submitted.isEmpty());
    QVERIFY(!dialog_->isVisible());
    QVERIFY(!printer_->printing());
}

// Uses its own service and GraphPrinter on a real QPrinter in place of the fixture's fake, but
// shares the rig's window and the dialog.
void TestGraphPrint::printsOneLandscapePdfPage() {
    rig_->add(1.0);
    rig_->add(-3.0);
    rig_->add(2.5);
    // Declared before the printer, so the printer is destroyed first and the directory with the
    // file is removed last.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graph.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QtPrintService service(printer);
    GraphPrinter graph(service, *rig_->window, *dialog_);

    graph.print();

    // The printer object still exists here, so print() itself must have finished writing the
    // document.
    QCOMPARE(pdfPages(path), 1);
    // The test sets no orientation and QPrinter starts out in portrait, so landscape can only come
    // from the job.
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QVERIFY(printer.width() > printer.height());
    QVERIFY(!service.printing());
    QVERIFY(!dialog_->isVisible());
}

void TestGraphPrint::pdfPageAsLaidOut_data() {
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("A3") << int(QPageSize::A3);
}

// The pens are given in device units: at 300 dpi the frame is 0.34 mm, the dotted grid 0.085 mm
// and the trace 0.5 mm, on any paper.
void TestGraphPrint::pdfPageAsLaidOut() {
    QFETCH(int, paper);
    rig_->add(1.0);
    rig_->add(-3.0);
    rig_->add(2.5);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("graph.pdf"));
    // Created without HighResolution, unlike in the test above; the stroke widths below must come
    // out as at 300 dpi all the same.
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    QtPrintService service(printer);
    GraphPrinter graph(service, *rig_->window, *dialog_);

    graph.print();

    const QList<PdfPage> pages = readPdfPages(path);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].landscape());
    const QSizeF paperPt = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    // The paper size is given in portrait, so its height becomes the width of the landscape page:
    // 842 points for A4. Rounding absorbs fractions of a point.
    QCOMPARE(qRound(pages[0].widthPt), qRound(paperPt.height()));
    const QList<PdfStroke> strokes = pages[0].strokes;
    // At 300 dpi a unit is 25.4 / 300 = 0.0847 mm, so 4, 1 and 6 units make 0.339, 0.085 and 0.508
    // mm.
    QVERIFY(strokes.contains(PdfStroke{0.339, false})); // frame, 4 units
    QVERIFY(strokes.contains(PdfStroke{0.085, true}));  // grid, 1 unit dotted
    QVERIFY(strokes.contains(PdfStroke{0.508, false})); // trace, 6 units
    // Besides the pens, only the underlines of the left column's captions.
    QCOMPARE(strokes.size(), 4);
    // The captions are drawn after the trace, so their underline is the last kind of stroke to
    // appear. Its width depends on the font, hence only a lower limit.
    QVERIFY(strokes[3].widthMm > 0.2 && !strokes[3].dashed);
}

TORVIK_TEST_MAIN(TestGraphPrint)
#include "test_graphprint.moc"
