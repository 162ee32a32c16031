/*
 * Tests GraphView, the state behind the graph: which samples are on the screen, at what
 * magnification, in what vertical range, and where the cursor line stands. No window is involved;
 * samples are fed in as measurements with an index, and the commands get the newest index as an
 * argument. Positions follow from three things that the tests combine: the first sample shown, the
 * samples per screen, and whether the view follows the newest sample or was moved by hand. The
 * vertical range likewise is either automatic, widening with the readings, or set by hand.
 */
#include "graph/GraphView.h"

#include "support/TestMain.h"

#include <limits>

namespace {

// "1.234 V 4": value as shown, unit with its prefix, full scale.
Measurement reading(const QString& text) {
    // All three parts are required. "-0.3 mV 400" gives the value -0.0003, the factor 1E-3 and the
    // full scale 400, which counts in the prefixed unit.
    const QStringList parts = text.split(' ');
    Measurement m;
    m.ValueText = parts[0];
    m.UnitText = parts[1];
    m.FullScale = qint16(parts[2].toInt());
    // Only the first character of the unit is looked at, so a unit without prefix, such as "V",
    // falls through to the factor 1.
    const QChar prefix = m.UnitText.front();
    m.PrefixFactor = prefix == 'u'   ? 1E-6
                     : prefix == 'm' ? 1E-3
                     : prefix == 'k' ? 1E3
                     : prefix == 'M' ? 1E6
                                     : 1;
    m.Value = m.ValueText.toDouble() * m.PrefixFactor;
    return m;
}

// At most one of the loops runs. The index must lie between 1 and 6: the view stops at these ends,
// so a target beyond them would keep the loop running for ever.
void setMagnification(GraphView& view, int magnIndex) {
    while (view.magnIndex() < magnIndex)
        view.magnGreater();
    while (view.magnIndex() > magnIndex)
        view.magnSmaller();
}

// A manual view with `first` at the left edge.
GraphView manualAt(qint32 first, int magnIndex) {
    GraphView view;
    setMagnification(view, magnIndex);
    // lastValue() puts the given sample at the right edge and switches following off. For 250 at
    // "1:1" it gets 250 + 100 - 1 = 349. The sum is formed in 64 bits so that it cannot overflow
    // before the 1 is taken off.
    view.lastValue(qint32(qint64(first) + view.samplesPerScreen() - 1));
    return view;
}

} // namespace

class GraphViewTest : public QObject {
    Q_OBJECT

private slots:
    void followsTheNewestSample_data();
    void followsTheNewestSample();
    void loadingAFileDrawsNothing();
    void navigation_data();
    void navigation();
    void magnification_data();
    void magnification();
    void manualRangeValidation_data();
    void manualRangeValidation();
    void automaticRange_data();
    void automaticRange();
    void manualRangeAndBackToAuto();
    void cursor_data();
    void cursor();
    void shownSamples_data();
    void shownSamples();
};

void GraphViewTest::followsTheNewestSample_data() {
    QTest::addColumn<int>("magnIndex");
    QTest::addColumn<int>("samples");
    QTest::addColumn<qint32>("firstShown");
    QTest::addColumn<int>("follow");

    // Held as int so that the column needs no meta-type for the enum.
    const int append = int(GraphView::Follow::Append);
    const int scroll = int(GraphView::Follow::Scroll);
    QTest::newRow("1:1, first screen just full") << 3 << 100 << 0 << append;
    // The newest index is 100 and 100 samples fit: 100 - 99 = 1. The content shifts, so adding a
    // line on the right is no longer enough.
    QTest::newRow("1:1, one sample more scrolls") << 3 << 101 << 1 << scroll;
    QTest::newRow("1:4, 1000 samples") << 1 << 1000 << 600 << scroll;
    QTest::newRow("10:1, first sample") << 6 << 1 << 0 << append;
    QTest::newRow("10:1, eleventh sample") << 6 << 11 << 1 << scroll;
}

void GraphViewTest::followsTheNewestSample() {
    QFETCH(int, magnIndex);
    QFETCH(int, samples);
    QFETCH(qint32, firstShown);
    QFETCH(int, follow);

    GraphView view;
    setMagnification(view, magnIndex);
    // Overwritten in each pass, so the checks see the effect of the last sample only. The rows
    // have at least one sample, which gives it a value.
    GraphView::SampleEffect effect;
    for (qint32 index = 0; index < samples; ++index)
        effect = view.sampleAdded(reading(QStringLiteral("1 V 4")), index, false);
    QCOMPARE(view.firstShown(), firstShown);
    QCOMPARE(int(effect.follow), follow);
    QVERIFY(view.autoHor());
}

void GraphViewTest::loadingAFileDrawsNothing() {
    GraphView view;
    // The last argument marks a sample that comes from a file being loaded.
    const auto effect = view.sampleAdded(reading(QStringLiteral("1 V 4")), 0, true);
    QCOMPARE(int(effect.follow), int(GraphView::Follow::None));
    QVERIFY(effect.rangeWidened); // the range still follows the file
    QCOMPARE(view.higherBound(), qint16(4));
}

void GraphViewTest::navigation_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("magnIndex");
    QTest::addColumn<qint32>("first");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<qint32>("expected");

    constexpr qint32 Max = std::numeric_limits<qint32>::max();
    QTest::newRow("first value") << "FirstValue" << 3 << 250 << 999 << 0;
    // The command named LastPage goes back by one screen, 250 - 100 = 150; LastValue is the one
    // that goes to the end.
    QTest::newRow("previous page") << "LastPage" << 3 << 250 << 999 << 150;
    QTest::newRow("previous page clamps at 0") << "LastPage" << 3 << 30 << 999 << 0;
    QTest::newRow("previous line") << "LastLine" << 3 << 5 << 999 << 4;
    QTest::newRow("previous line at 0 stays") << "LastLine" << 3 << 0 << 999 << 0;
    QTest::newRow("next line") << "NextLine" << 3 << 0 << 100 << 1;
    // Samples 0 to 99 already fill the screen, so moving on would leave an empty column. One
    // sample more, as in the row above, allows the step.
    QTest::newRow("next line at the newest stays") << "NextLine" << 3 << 0 << 99 << 0;
    // The next page, 100 to 199, would be full, yet the move needs a sample beyond it: first + 2 x
    // 100 must not exceed the newest index. 199 fails this, 200 in the next row passes.
    QTest::newRow("next page ending on the newest is not entered")
        << "NextPage" << 3 << 0 << 199 << 0;
    QTest::newRow("next page") << "NextPage" << 3 << 0 << 200 << 100;
    // A page has 400 samples at "1:4", so first + 800 lies 100 above the largest qint32. Wrapped
    // around in 32 bits it would turn negative and let the move through.
    QTest::newRow("next page near the 32-bit limit")
        << "NextPage" << 1 << Max - 700 << Max << Max - 700;
    QTest::newRow("last value") << "LastValue" << 3 << 0 << 999 << 900;
    // 50 - 99 is negative, so the position is held at 0.
    QTest::newRow("last value within the first screen") << "LastValue" << 3 << 20 << 50 << 0;
    QTest::newRow("auto catches up") << "Auto" << 3 << 0 << 999 << 900;
    QTest::newRow("auto within the first screen") << "Auto" << 3 << 0 << 50 << 0;
}

void GraphViewTest::navigation() {
    QFETCH(QString, command);
    QFETCH(int, magnIndex);
    QFETCH(qint32, first);
    QFETCH(qint32, lastIndex);
    QFETCH(qint32, expected);

    GraphView view = manualAt(first, magnIndex);
    // Checks the starting position first, so a faulty setup is not blamed on the command.
    QCOMPARE(view.firstShown(), first);
    // A misspelt command would end up in the last branch and run followNewest(), but the autoHor()
    // check at the end would then fail.
    if (command == "FirstValue")
        view.firstValue();
    else if (command == "LastPage")
        view.lastPage();
    else if (command == "LastLine")
        view.lastLine();
    else if (command == "NextLine")
        view.nextLine(lastIndex);
    else if (command == "NextPage")
        view.nextPage(lastIndex);
    else if (command == "LastValue")
        view.lastValue(lastIndex);
    else
        view.followNewest(lastIndex);
    QCOMPARE(view.firstShown(), expected);
    // Following is switched on by Auto alone; the other commands leave it off even when they do
    // not move the view.
    QCOMPARE(view.autoHor(), command == "Auto");
}

void GraphViewTest::magnification_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("greater");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("samplesPerScreen");
    QTest::addColumn<int>("pixels");

    // The drawing area is 400 pixels wide, so samples per screen times pixels per sample is 400 in
    // each row: 200 x 2, 400 x 1, 50 x 8, 25 x 16, 10 x 40.
    QTest::newRow("1:1 towards 1:4") << 3 << false << 2 << "1:2" << 200 << 2;
    QTest::newRow("1:4 stays") << 1 << false << 1 << "1:4" << 400 << 1;
    QTest::newRow("1:1 towards 10:1") << 3 << true << 4 << "2:1" << 50 << 8;
    QTest::newRow("2:1 to 4:1") << 4 << true << 5 << "4:1" << 25 << 16;
    QTest::newRow("4:1 to 10:1") << 5 << true << 6 << "10:1" << 10 << 40;
    QTest::newRow("10:1 stays") << 6 << true << 6 << "10:1" << 10 << 40;
}

void GraphViewTest::magnification() {
    QFETCH(int, from);
    QFETCH(bool, greater);
    QFETCH(int, to);
    QFETCH(QString, label);
    QFETCH(int, samplesPerScreen);
    QFETCH(int, pixels);

    // A start other than 0 shows that zooming keeps the left edge and does not jump back to the
    // beginning.
    GraphView view = manualAt(7, from);
    if (greater)
        view.magnGreater();
    else
        view.magnSmaller();
    QCOMPARE(view.magnIndex(), to);
    QCOMPARE(magnification::label(view.magnIndex()), label);
    QCOMPARE(view.samplesPerScreen(), samplesPerScreen);
    QCOMPARE(view.pixelsPerSample(), pixels);
    QCOMPARE(view.firstShown(), 7); // the position is kept
    QVERIFY(!view.autoHor());
}

void GraphViewTest::manualRangeValidation_data() {
    QTest::addColumn<QString>("higher");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("100 and -100") << "100"
                                  << "-100" << true;
    // Equal bounds would make a span of 0, which leaves no scale to place values on.
    QTest::newRow("equal numbers") << "100"
                                   << "100" << false;
    // The limits themselves are allowed; the next two rows go one beyond on either side.
    QTest::newRow("at the limits") << "10000"
                                   << "-10000" << true;
    QTest::newRow("higher beyond the limit") << "10001"
                                             << "0" << false;
    QTest::newRow("lower beyond the limit") << "0"
                                            << "-10001" << false;
    // Order does not matter, only that the bounds differ: such a range turns the scale upside
    // down.
    QTest::newRow("higher below lower") << "-5"
                                        << "5" << true;
    // A leading dollar sign marks a hexadecimal number, so this is 16.
    QTest::newRow("hexadecimal") << "$10"
                                 << "0" << true;
    QTest::newRow("decimal point") << "1.5"
                                   << "0" << false;
    QTest::newRow("letters") << "ab"
                             << "0" << false;
    QTest::newRow("empty lower") << "100"
                                 << "" << false;
}

void GraphViewTest::manualRangeValidation() {
    QFETCH(QString, higher);
    QFETCH(QString, lower);
    QFETCH(bool, accepted);
    // The higher bound comes first, as in setManualRange(), while the view's scale counts from the
    // lower one.
    QCOMPARE(manualRangeAccepted(higher, lower), accepted);
}

void GraphViewTest::automaticRange_data() {
    QTest::addColumn<QStringList>("readings");
    QTest::addColumn<bool>("widenedLast");
    QTest::addColumn<int>("lower");
    QTest::addColumn<int>("higher");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("span");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("first reading in the 4 V range")
        << QStringList{"1.234 V 4"} << true << 0 << 4 << 1.0 << 4 << "";
    // 400 mV lies within the 4 V already shown and the reading is positive, so neither side moves.
    QTest::newRow("a smaller range changes nothing")
        << QStringList{"1.234 V 4", "0.1 mV 400"} << false << 0 << 4 << 1.0 << 4 << "";
    // The sign picks the side: a negative reading moves the lower bound to minus its full scale,
    // and the span becomes 4 + 4 = 8.
    QTest::newRow("a negative reading widens the lower side")
        << QStringList{"1.234 V 4", "-0.5 V 4"} << true << -4 << 4 << 1.0 << 8 << "";
    QTest::newRow("first range in millivolts")
        << QStringList{"12 mV 400"} << true << 0 << 400 << 1E-3 << 400 << "m";
    // A full scale of -1 stands for none, so the view keeps its initial state, in which the span
    // is 1 and not 0.
    QTest::newRow("no full scale never widens")
        << QStringList{"5 V -1", "-5 V -1"} << false << 0 << 0 << 1.0 << 1 << "";
    // The finer factor takes over and the old bound is converted: 4 V becomes 4000 mV, and with
    // -400 mV below it the span is 4400.
    QTest::newRow("millivolts below volts keep the volts top")
        << QStringList{"1.234 V 4", "-0.3 mV 400"} << true << -400 << 4000 << 1E-3 << 4400 << "m";
    QTest::newRow("volts above millivolts keep the millivolts bottom")
        << QStringList{"-0.3 mV 400", "2 V 4"} << true << -400 << 4000 << 1E-3 << 4400 << "m";
    // 1000 V would be 1000000 mV, too much for a 16-bit bound, so volts stay. 400 mV is 0.4 V and
    // is rounded up to 1 so that the readings still fit: 1 + 1000 = 1001.
    QTest::newRow("too fine to hold both: the coarser factor, rounded outwards")
        << QStringList{"-1 V 1000", "30 mV 400"} << true << -1000 << 1 << 1.0 << 1001 << "";
}

void GraphViewTest::automaticRange() {
    QFETCH(QStringList, readings);
    QFETCH(bool, widenedLast);
    QFETCH(int, lower);
    QFETCH(int, higher);
    QFETCH(double, factor);
    QFETCH(int, span);
    QFETCH(QString, prefix);

    GraphView view;
    // Keeps only the answer for the last reading; the bounds below are the sum of all of them.
    bool widened = false;
    for (int i = 0; i < readings.size(); ++i)
        widened = view.sampleAdded(reading(readings[i]), i, false).rangeWidened;
    QCOMPARE(widened, widenedLast);
    QCOMPARE(int(view.lowerBound()), lower);
    QCOMPARE(int(view.higherBound()), higher);
    QCOMPARE(view.vertFactor(), factor);
    QCOMPARE(int(view.vertSpan()), span);
    QCOMPARE(view.prefixText(), prefix);
}

// Follows one view from a manual range back to the automatic one and into a reversed manual range,
// as each step depends on what the one before left behind.
void GraphViewTest::manualRangeAndBackToAuto() {
    GraphView view;
    view.setManualRange(100, -100, 1);
    QVERIFY(!view.autoVert());
    QCOMPARE(view.higherBound(), qint16(100));
    QCOMPARE(view.lowerBound(), qint16(-100));
    QCOMPARE(view.vertSpan(), qint16(200));
    QCOMPARE(view.vertFactor(), 1E-3);
    QCOMPARE(view.prefixText(), QStringLiteral("m"));
    // 3.9 V is far above the 100 mV set by hand, but a manual range does not give way to readings.
    QVERIFY(!view.sampleAdded(reading(QStringLiteral("3.9 V 4")), 0, false).rangeWidened);

    view.autoVertical();
    QVERIFY(view.autoVert());
    QCOMPARE(view.higherBound(), qint16(0));
    QCOMPARE(view.lowerBound(), qint16(0));
    QCOMPARE(view.vertFactor(), 1.0);
    // Span and prefix wait for the next sample.
    QCOMPARE(view.vertSpan(), qint16(200));
    QCOMPARE(view.prefixText(), QStringLiteral("m"));

    // The bounds were back at 0, so even a small reading widens them to its full scale of 4, and
    // span and prefix are renewed with them.
    QVERIFY(view.sampleAdded(reading(QStringLiteral("0.01 V 4")), 1, false).rangeWidened);
    QCOMPARE(view.higherBound(), qint16(4));
    QCOMPARE(view.vertSpan(), qint16(4));
    QCOMPARE(view.prefixText(), QString());

    view.setManualRange(-5, 5, 4); // a higher bound below the lower one runs the scale downwards
    QCOMPARE(view.vertSpan(), qint16(-10));
    QCOMPARE(view.vertFactor(), 1E6);
}

void GraphViewTest::cursor_data() {
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("pressAt");
    QTest::addColumn<int>("moveTo");
    QTest::addColumn<int>("magnIndex");
    QTest::addColumn<int>("cursorX");
    QTest::addColumn<int>("entry");

    // The line starts at 10 and can be grabbed from up to 4 pixels away. It then jumps to the
    // mouse itself: moved to 3 it stands at 3, with no offset kept. At 4 pixels a sample that is
    // entry 3 / 4 = 0.
    QTest::newRow("grabbed 4 pixels right") << true << 14 << 3 << 3 << 3 << 0;
    QTest::newRow("grabbed 4 pixels left") << true << 6 << 4 << 3 << 4 << 1;
    QTest::newRow("5 pixels left is too far") << true << 5 << 3 << 3 << 10 << 2;
    QTest::newRow("5 pixels right is too far") << true << 15 << 3 << 3 << 10 << 2;
    QTest::newRow("cursor off") << false << 10 << 3 << 3 << 10 << 2;
    // A position outside 0 to 399 is ignored, not held at the edge, so the line stays at 10.
    QTest::newRow("left of the area") << true << 10 << -1 << 3 << 10 << 2;
    QTest::newRow("right of the area") << true << 10 << 400 << 3 << 10 << 2;
    QTest::newRow("last column at 1:4") << true << 10 << 399 << 1 << 399 << 399;
    // A sample is 40 pixels wide here: 399 / 40 = 9, the last of the ten entries.
    QTest::newRow("last column at 10:1") << true << 10 << 399 << 6 << 399 << 9;
}

void GraphViewTest::cursor() {
    QFETCH(bool, on);
    QFETCH(int, pressAt);
    QFETCH(int, moveTo);
    QFETCH(int, magnIndex);
    QFETCH(int, cursorX);
    QFETCH(int, entry);

    GraphView view;
    setMagnification(view, magnIndex);
    view.setCursorOn(on);
    view.mouseDown(pressAt);
    view.mouseMove(moveTo);
    view.mouseUp();
    // The target differs from where the line should be, so a move that still took effect would
    // show in cursorX() below.
    QVERIFY(!view.mouseMove(cursorX == 10 ? 20 : 10)); // released: the line stays
    QCOMPARE(view.cursorX(), cursorX);
    QCOMPARE(view.cursorEntry(), entry);
}

void GraphViewTest::shownSamples_data() {
    QTest::addColumn<bool>("following");
    QTest::addColumn<qint32>("first");
    QTest::addColumn<int>("magnIndex");
    QTest::addColumn<bool>("zoomOut");
    QTest::addColumn<qint32>("lastIndex");
    QTest::addColumn<qint32>("shownFirst");
    QTest::addColumn<int>("count");

    // A newest index of -1 means that there are no samples.
    QTest::newRow("no samples") << true << 0 << 3 << false << -1 << 0 << 0;
    QTest::newRow("following, first screen filling") << true << 0 << 3 << false << 2 << 0 << 3;
    QTest::newRow("following at 1:4, 1000 samples") << true << 0 << 1 << false << 999 << 600 << 400;
    // At "1:1" the view had followed to 500 - 99 = 401. With 200 samples on the screen the start
    // must be worked out afresh from the newest one: 500 - 199 = 301.
    QTest::newRow("following after zooming out") << true << 0 << 3 << true << 500 << 301 << 200;
    QTest::newRow("manual, a full screen") << false << 0 << 3 << false << 99 << 0 << 100;
    QTest::newRow("manual, fewer samples") << false << 0 << 3 << false << 49 << 0 << 50;
    // Set by hand, the view keeps its start at 150 although 200 samples would fit, so only 150 to
    // 249 are there to show.
    QTest::newRow("manual after zooming out past the newest")
        << false << 150 << 3 << true << 249 << 150 << 100;
}

void GraphViewTest::shownSamples() {
    QFETCH(bool, following);
    QFETCH(qint32, first);
    QFETCH(int, magnIndex);
    QFETCH(bool, zoomOut);
    QFETCH(qint32, lastIndex);
    QFETCH(qint32, shownFirst);
    QFETCH(int, count);

    GraphView view = manualAt(first, magnIndex);
    if (following) {
        // Feeds the indexes one by one, as they arrive in use, and thereby turns following on.
        // With no samples the loop does not run and the view stays manual at 0.
        for (qint32 i = 0; i <= lastIndex; ++i)
            view.followNewest(i);
    }
    if (zoomOut)
        view.magnSmaller();
    QCOMPARE(view.shownFirst(lastIndex), shownFirst);
    QCOMPARE(view.shownCount(lastIndex), count);
}

TORVIK_TEST_MAIN(GraphViewTest)
#include "test_graphview.moc"
