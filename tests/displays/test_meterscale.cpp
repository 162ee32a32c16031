/*
 * Checks the geometry and texts of the analogue scale by calling its functions directly, without
 * creating a widget. Angles run from 30 degrees at the left end over 90 upright to 150 at the
 * right; the functions take and return radians, the tables speak in degrees. Qt Test runs each
 * slot ending in _data first and then calls the slot of the same name once per row. The tables
 * state literal pixels, so moving the pivot or changing the needle length means updating them too.
 */
#include "displays/MeterScale.h"

#include "support/TestMain.h"

#include <cmath>

// Table columns hold their values by metatype, which addColumn<Measurement>() and QFETCH rely on.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Measurement)

using namespace meterscale;

namespace {

// The value is in base units and valueText is the number as displayed, so value / prefixFactor
// gives the displayed number: 0.01234 / 1E-3 = 12.34. A fullScale of -1 stands for a reading
// without a range. Fields not set here keep what Measurement's own construction gives them.
Measurement reading(const QString& function, const QString& valueText, double value,
                    double prefixFactor, qint16 fullScale) {
    Measurement m;
    m.FunctionCode = function;
    m.ValueText = valueText;
    m.Value = value;
    m.PrefixFactor = prefixFactor;
    m.FullScale = fullScale;
    return m;
}

// DegreeFactor is radians per degree, so dividing by it turns the result of needleAngle() back
// into the degrees of the tables.
double degrees(double radians) {
    return radians / DegreeFactor;
}

} // namespace

class TestMeterScale : public QObject {
    Q_OBJECT

private slots:
    void needleAngleFollowsTheDisplayedNumber_data();
    void needleAngleFollowsTheDisplayedNumber();
    void needleTipAtTheStatedAngles_data();
    void needleTipAtTheStatedAngles();
    void needleIsTwoPixelsWide();
    void scaleHasFortyOneTicksFiveOfThemLong();
    void ticksSnapToWholeDevicePixels_data();
    void ticksSnapToWholeDevicePixels();
    void labelsOfTheRange_data();
    void labelsOfTheRange();
    void labelsArePlacedByTheirWidth();
    void noLabelsWithoutARange();
    void signOfTheReading_data();
    void signOfTheReading();
};

void TestMeterScale::needleAngleFollowsTheDisplayedNumber_data() {
    QTest::addColumn<Measurement>("m");
    QTest::addColumn<double>("angle");

    // The expected angle is 30 + 120 * |displayed number| / full scale: 2 of 4 gives 90, and -1 of
    // 4 gives 60 because the sign does not count.
    QTest::newRow("DC 2.000 V, half of 4") << reading("DC", "2.000", 2, 1, 4) << 90.0;
    QTest::newRow("DC -1.000 V deflects like +1") << reading("DC", "-1.000", -1, 1, 4) << 60.0;
    QTest::newRow("zero at the low end") << reading("DC", "0.000", 0, 1, 4) << 30.0;
    QTest::newRow("full scale at the end") << reading("AC", "750", 750, 1, 750) << 150.0;
    // The displayed 12.34 is placed on the range of 40, not the 0.01234 in base units: 30 + 120 *
    // 0.3085 = 67.02 degrees.
    QTest::newRow("prefix undone: 12.34 mV of 40")
        << reading("DC", "12.34", 0.01234, 1E-3, 40) << 30 + 120 * 12.34 / 40;
    QTest::newRow("kilo-ohms of 4") << reading("RES", "3.000", 3000, 1E3, 4) << 120.0;
    // An overload carries the value 0, so placing it by its value would leave the needle at 30
    // instead of the end.
    QTest::newRow("OL at the end") << reading("DC", "OL", 0, 1, 40) << 150.0;
    // 1200 / 1000 = 1.2 carries the needle past the end mark to 30 + 144 = 174 degrees; it does
    // not stop at 150.
    QTest::newRow("1200 V beyond the end") << reading("DC", "1200", 1200, 1, 1000) << 174.0;
    QTest::newRow("DIO without range rests") << reading("DIO", "0.512", 0.512, 1, -1) << 30.0;
    QTest::newRow("OL without range rests") << reading("DIO", "OL", 0, 1, -1) << 30.0;
    QTest::newRow("a number too large to place rests")
        << reading("DC", "1E999", qInf(), 1, 4) << 30.0;
}

void TestMeterScale::needleAngleFollowsTheDisplayedNumber() {
    QFETCH(Measurement, m);
    QFETCH(double, angle);
    // The message prints twelve decimals because a deviation near the 1E-9 limit would vanish in
    // the default six digits.
    QVERIFY2(std::abs(degrees(needleAngle(m)) - angle) < 1E-9,
             qPrintable(QString::number(degrees(needleAngle(m)), 'f', 12)));
}

void TestMeterScale::needleTipAtTheStatedAngles_data() {
    QTest::addColumn<double>("angle");
    QTest::addColumn<QPoint>("tip");

    // The tip lies 142 pixels from (155, 175): at 30 degrees x = 155 - 142 * cos 30 = 32.02 and y
    // = 175 - 142 * sin 30 = 104. Screen y grows downwards, so the sine is subtracted.
    QTest::newRow("rest, 30 degrees") << ScaleStart << QPoint(32, 104);
    QTest::newRow("60 degrees") << 60 * DegreeFactor << QPoint(84, 52);
    QTest::newRow("straight up") << 90 * DegreeFactor << QPoint(155, 33);
    QTest::newRow("full scale, 150 degrees") << ScaleEnd << QPoint(278, 104);
    QTest::newRow("174 degrees, below the end") << 174 * DegreeFactor << QPoint(296, 160);
}

void TestMeterScale::needleTipAtTheStatedAngles() {
    QFETCH(double, angle);
    QFETCH(QPoint, tip);
    QCOMPARE(rounded(needleTip(angle)), tip);
}

void TestMeterScale::needleIsTwoPixelsWide() {
    const auto lines = needleLines(needleTip(90 * DegreeFactor));
    // The width comes from two lines in neighbouring columns, 155 and 156, not from a thicker pen.
    QCOMPARE(lines[0], QLine(155, 175, 155, 33));
    QCOMPARE(lines[1], QLine(156, 175, 156, 33));
}

void TestMeterScale::scaleHasFortyOneTicksFiveOfThemLong() {
    const std::vector<Tick> ticks = scaleTicks();
    // QCOMPARE leaves the function when it fails, so the indices 20 and 40 - i below are reached
    // only with 41 ticks.
    QCOMPARE(ticks.size(), size_t(41));
    QList<int> majors;
    for (size_t i = 0; i < ticks.size(); ++i) {
        const Tick& t = ticks[i];
        const double inner = std::hypot(t.from.x() - PivotX, t.from.y() - PivotY);
        const double outer = std::hypot(t.to.x() - PivotX, t.to.y() - PivotY);
        // Tick ends are whole-pixel points, so their distance from the pivot only comes near the
        // exact radius; the limit of 1 allows for that.
        QVERIFY(std::abs(inner - TickInner) < 1);
        QVERIFY(std::abs(outer - (t.major ? TickMajorOuter : TickMinorOuter)) < 1);
        // Tick i stands at 30 + 3 * i degrees, so index 10 is 60 degrees and the 40 steps span the
        // full 120.
        if (t.major)
            majors << 30 + 3 * int(i);
    }
    QCOMPARE(majors, QList<int>({30, 60, 90, 120, 150}));
    QCOMPARE(ticks[20].from, QPoint(155, 50));
    QCOMPARE(ticks[20].to, QPoint(155, 30));
    // The scale is symmetric about the vertical through the pivot.
    for (size_t i = 0; i < ticks.size(); ++i)
        QVERIFY(std::abs(ticks[i].to.x() + ticks[40 - i].to.x() - 310) <= 1);
}

// The upright major tick, from (155, 50) to (155, 30), at the display scales in use.
void TestMeterScale::ticksSnapToWholeDevicePixels_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("devicePixels");
    QTest::addColumn<QPointF>("deviceFrom");
    QTest::addColumn<QPointF>("deviceTo");
    QTest::newRow("1: as it was") << 1.0 << 1 << QPointF(155, 50) << QPointF(155, 30);
    // Scaled coordinates are rounded with halves going up: at 1.25, x 155 becomes 193.75 and then
    // 194, and y 50 becomes 62.5 and then 63.
    QTest::newRow("1.25: one pixel, on a whole one")
        << 1.25 << 1 << QPointF(194, 63) << QPointF(194, 38);
    QTest::newRow("1.5: two pixels, between two")
        << 1.5 << 2 << QPointF(233, 75) << QPointF(233, 45);
    QTest::newRow("1.75: two pixels") << 1.75 << 2 << QPointF(271, 88) << QPointF(271, 53);
    QTest::newRow("2: as it was") << 2.0 << 2 << QPointF(310, 100) << QPointF(310, 60);
    // A width of three needs a pixel centre as its middle, so x stays at 387.5 and y 125 moves to
    // 125.5.
    QTest::newRow("2.5: three pixels, on a centre")
        << 2.5 << 3 << QPointF(387.5, 125.5) << QPointF(387.5, 75.5);
    QTest::newRow("0.75: never thinner than one")
        << 0.75 << 1 << QPointF(116, 38) << QPointF(116, 23);
}

void TestMeterScale::ticksSnapToWholeDevicePixels() {
    QFETCH(double, scale);
    QFETCH(int, devicePixels);
    QFETCH(QPointF, deviceFrom);
    QFETCH(QPointF, deviceTo);
    const DeviceLine line = onDevicePixels(QLine(155, 50, 155, 30), scale);
    // The line comes back in logical units, hence the multiplication by the scale. QCOMPARE allows
    // doubles and QPointF a tiny tolerance, which absorbs the rounding of that round trip.
    QCOMPARE(line.penWidth * scale, double(devicePixels));
    QCOMPARE(line.line.p1() * scale, deviceFrom);
    QCOMPARE(line.line.p2() * scale, deviceTo);
}

void TestMeterScale::labelsOfTheRange_data() {
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<QStringList>("labels");

    // The order is zero, full scale, half, quarter, three quarters. The last three are padded with
    // blanks until their whole-number part has three characters, so 2.5 gets two blanks and 187.5
    // none.
    QTest::newRow("4: two blanks before 2, 1, 3")
        << 4 << QStringList{"0", "4", "  2", "  1", "  3"};
    QTest::newRow("750: 375, 187.5, 562.5")
        << 750 << QStringList{"0", "750", "375", "187.5", "562.5"};
    QTest::newRow("10: halves keep their decimal")
        << 10 << QStringList{"0", "10", "  5", "  2.5", "  7.5"};
    QTest::newRow("20: two blanks before the quarter")
        << 20 << QStringList{"0", "20", " 10", "  5", " 15"};
    QTest::newRow("40: one blank") << 40 << QStringList{"0", "40", " 20", " 10", " 30"};
    QTest::newRow("100") << 100 << QStringList{"0", "100", " 50", " 25", " 75"};
    QTest::newRow("400") << 400 << QStringList{"0", "400", "200", "100", "300"};
    QTest::newRow("1000: wider than the field")
        << 1000 << QStringList{"0", "1000", "500", "250", "750"};
    QTest::newRow("4000: six characters")
        << 4000 << QStringList{"0", "4000", "2000", "1000", "3000"};
    QTest::newRow("300 temperature") << 300 << QStringList{"0", "300", "150", " 75", "225"};
    QTest::newRow("2200 temperature") << 2200 << QStringList{"0", "2200", "1100", "550", "1650"};
}

void TestMeterScale::labelsOfTheRange() {
    QFETCH(int, fullScale);
    QFETCH(QStringList, labels);
    QStringList texts;
    // Only the texts matter here, so every label is measured as 0 wide.
    for (const PlacedText& label :
         scaleLabels(qint16(fullScale), 292, [](const QString&) { return 0; }))
        texts << label.text;
    QCOMPARE(texts, labels);
}

void TestMeterScale::labelsArePlacedByTheirWidth() {
    const auto eightPerCharacter = [](const QString& text) { return 8 * int(text.size()); };
    const std::vector<PlacedText> labels = scaleLabels(750, 292, eightPerCharacter);
    QCOMPARE(labels.size(), size_t(5));
    QCOMPARE(labels[0].topLeft, QPoint(35, 120));
    // At 8 pixels a character "750" is 24 wide, and its right edge stays 3 pixels short of 292,
    // which puts it at x 265. "375" is centred on 155 and starts at 143.
    QCOMPARE(labels[1].topLeft, QPoint(292 - 24 - 3, 120));
    QCOMPARE(labels[2].topLeft, QPoint(155 - 12, 10));
    QCOMPARE(labels[3].topLeft, QPoint(60, 30));
    QCOMPARE(labels[4].topLeft, QPoint(230, 30));
    // The blanks count towards the width: "  2" is centred as three characters.
    QCOMPARE(scaleLabels(4, 292, eightPerCharacter)[2].topLeft, QPoint(155 - 12, 10));
}

void TestMeterScale::noLabelsWithoutARange() {
    const auto width = [](const QString&) { return 10; };
    // Both the -1 of a reading without a range and a full scale of 0 give an empty list.
    QVERIFY(scaleLabels(-1, 292, width).empty());
    QVERIFY(scaleLabels(0, 292, width).empty());
}

void TestMeterScale::signOfTheReading_data() {
    QTest::addColumn<Measurement>("m");
    QTest::addColumn<bool>("minus");

    QTest::newRow("negative") << reading("DC", "-1.000", -1, 1, 4) << true;
    // The displayed -0.001 with a prefix of 1E-3 is -1E-6 in base units, which must still count as
    // negative.
    QTest::newRow("tiny negative") << reading("DC", "-0.001", -1E-6, 1E-3, 4) << true;
    QTest::newRow("positive") << reading("DC", "1.000", 1, 1, 4) << false;
    QTest::newRow("zero") << reading("DC", "0.000", 0, 1, 4) << false;
    QTest::newRow("overload") << reading("DC", "OL", 0, 1, 4) << false;
}

void TestMeterScale::signOfTheReading() {
    QFETCH(Measurement, m);
    QFETCH(bool, minus);
    // Only Minus is told apart, so a false row does not say which other sign was returned.
    QCOMPARE(signOf(m) == Sign::Minus, minus);
}

TORVIK_TEST_MAIN(TestMeterScale)
#include "test_meterscale.moc"
