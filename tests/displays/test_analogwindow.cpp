/*
 * Drives the analog window through its readings and checks the needle's tip, the child labels and
 * the painted pixels. UpdateAnalog takes no argument: the window reads the caller's Measurement,
 * which several tests overwrite between updates, so that object is declared before the window and
 * outlives it. Pixels are judged in three ways: a fresh grab through rendered, a scaled render
 * through renderedAt, and the real screen through onScreen, which alone shows what partial
 * repaints left behind.
 */
#include "displays/Analog.h"

#include "DisplayRig.h"
#include "support/TestMain.h"

#include <QLabel>
#include <QScreen>

#include <cmath>

// QTest::addColumn and QFETCH need the type known to Qt's meta-type system before a Measurement
// can be a table cell.
Q_DECLARE_METATYPE(Measurement)

namespace {

// The needle turns about this point. For a number with a range the expected tip lies 142 pixels
// away at 30 + 120 * |value| / full scale degrees, measured up from the left: 2 of 4 gives 90
// degrees and the tip (155, 175 - 142) = (155, 33).
const QPoint Pivot(155, 175);

// The tests compute label positions from this font's metrics, so it has to equal the font the
// window draws its scale labels with.
QFont labelFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(13);
    font.setBold(true);
    return font;
}

// A white needle pixel at `point` or beside it: a slanted line may be rasterised a pixel off.
bool needleNear(const QImage& image, QPoint point) {
    for (int dx = -1; dx <= 1; ++dx)
        if (isWhite(image.pixel(point + QPoint(dx, 0))))
            return true;
    return false;
}

// QPoint times a double rounds to whole pixels: for the tip (32, 104) and 0.9 the offset (-123,
// -71) becomes (-111, -64), giving (44, 111).
QPoint along(QPoint tip, double fraction) {
    return (Pivot + (tip - Pivot) * fraction);
}

// The window as a screen at a display scale shows it, in device pixels.
QImage renderedAt(QWidget& window, double scale) {
    QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    window.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

// How many black device pixels a tick covers across the row at `radius` from the pivot.
int tickWidthAt(const QImage& image, double scale, int degrees, double radius) {
    // Angles start at the left end, so x is the pivot minus the cosine part. At scale 1.5, 90
    // degrees and radius 130 the centre is (232, 67), cut down from 232.5 and 67.5; that pixel and
    // four to each side are then examined.
    const double angle = degrees * 3.141592653589793 / 180;
    const int y = int((Pivot.y() - radius * std::sin(angle)) * scale);
    const int x = int((Pivot.x() - radius * std::cos(angle)) * scale);
    int width = 0;
    for (int dx = -4; dx <= 4; ++dx)
        width += isBlack(image.pixel(x + dx, y)) ? 1 : 0;
    return width;
}

// What the window's backing store holds, as partial repaints left it; render() and grab() would
// paint it anew.
QImage onScreen(QWidget& shown) {
    return shown.screen()->grabWindow(shown.winId()).toImage();
}

} // namespace

// Qt Test runs the private slots in declared order; a slot ending in _data is called to fill the
// rows for the slot of the same name.
class TestAnalogWindow : public QObject {
    Q_OBJECT

private slots:
    void createdAtRestWithBothSigns();
    void statedReplies_data();
    void statedReplies();
    void needleIsTwoPixelsWideAndCutByTheBand();
    void ticksCoverWholeDevicePixels_data();
    void ticksCoverWholeDevicePixels();
    void halfLabelCountsItsBlanks_data();
    void halfLabelCountsItsBlanks();
    void fullScaleLabelIsRightAligned();
    void noRangeRestsAndKeepsSignAndUnit();
    void temperatureCoversTheCaptionItLeaves();
    void repaintsOnlyWhenATextChanged_data();
    void repaintsOnlyWhenATextChanged();
    void aKeptFaceFollowsRangeAndFunction_data();
    void aKeptFaceFollowsRangeAndFunction();
    void aSweepOfTheNeedleLeavesNoTrace();
};

void TestAnalogWindow::createdAtRestWithBothSigns() {
    Measurement m;
    TAnalogWindow window(m);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Zorvan- ANALOG"));
    QCOMPARE(window.size(), QSize(292, 193));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.pos(), QPoint(330, 175));
    // 155 - 142 * cos 30 is 32.024, so x needs the looser tolerance; 175 - 142 * sin 30 is 104 but
    // for rounding.
    QVERIFY(qAbs(window.needleTip().x() - 32.02) < 0.01);
    QVERIFY(qAbs(window.needleTip().y() - 104) < 1E-9);

    // isVisibleTo tells whether the label would show along with its window, so it works while the
    // window is hidden. Both signs share one place, and childAt finds the plus as the upper one.
    for (QLabel* sign : {window.Image_Minus, window.Image_Plus}) {
        QCOMPARE(sign->geometry(), QRect(15, 20, 30, 30));
        QVERIFY(sign->isVisibleTo(&window));
    }
    QCOMPARE(window.childAt(30, 35), window.Image_Plus);

    QCOMPARE(window.Panel1->geometry(), QRect(168, 160, 89, 33));
    QCOMPARE(window.Panel1->font().pixelSize(), 27);
    QVERIFY(window.Panel1->font().bold());
    QVERIFY(window.Panel1->text().isEmpty());
    for (QLabel* degrees : {window.Image14, window.Image13}) {
        QCOMPARE(degrees->parentWidget(), window.Panel1);
        QCOMPARE(degrees->geometry(), QRect(24, 2, 41, 31));
        QVERIFY(!degrees->isVisibleTo(&window));
    }

    // Before the first reading with a range: no labels, no function text.
    showExposed(window);
    const QImage image = rendered(window);
    QVERIFY(inkBounds(image, QRect(33, 118, 20, 22), isBlack).isEmpty());
    QVERIFY(inkBounds(image, QRect(50, 155, 115, 38), isBlue).isEmpty());
}

void TestAnalogWindow::statedReplies_data() {
    QTest::addColumn<Measurement>("m");
    QTest::addColumn<QPoint>("tip");
    QTest::addColumn<bool>("minus");

    // Tips follow from the value's magnitude divided by the prefix factor and the range. 0.01234 /
    // 1E-3 is 12.34, which of 40 gives 67 degrees and (100, 44); 1200 of 1000 gives 174 degrees,
    // past the 150 where OL puts the needle.
    QTest::newRow("DC 2.000 V straight up")
        << reading("DC", "2.000", "V", 2, 4) << QPoint(155, 33) << false;
    QTest::newRow("DC -1.000 V at 60 degrees with the minus")
        << reading("DC", "-1.000", "V", -1, 4) << QPoint(84, 52) << true;
    QTest::newRow("OL at 150 degrees with the plus")
        << reading("DC", "OL", "V", 0, 40) << QPoint(278, 104) << false;
    QTest::newRow("12.34 mV through the prefix")
        << reading("DC", "12.34", "mV", 0.01234, 40, 1E-3) << QPoint(100, 44) << false;
    QTest::newRow("DC 1200 V beyond the end")
        << reading("DC", "1200", "V", 1200, 1000) << QPoint(296, 160) << false;
}

void TestAnalogWindow::statedReplies() {
    QFETCH(Measurement, m);
    QFETCH(QPoint, tip);
    QFETCH(bool, minus);
    // The window starts with a default reading, so the update itself has to move the needle,
    // choose the sign and fill the unit box.
    Measurement current;
    TAnalogWindow window(current);
    showExposed(window);
    current = m;
    window.UpdateAnalog();
    QCOMPARE(window.needleTip().toPoint(), tip);
    QCOMPARE(window.Image_Minus->isVisible(), minus);
    QCOMPARE(window.Image_Plus->isVisible(), !minus);
    QCOMPARE(window.Panel1->text(), m.UnitText);

    // Drawn where computed: white near the tip, and nowhere on the rest position's line.
    const QImage image = rendered(window);
    QVERIFY(needleNear(image, along(tip, 0.9)));
    QVERIFY(!needleNear(image, along(QPoint(32, 104), 0.9)));
    // The function is written on the band.
    QVERIFY(!inkBounds(image, QRect(50, 155, 115, 38), isBlue).isEmpty());
}

void TestAnalogWindow::needleIsTwoPixelsWideAndCutByTheBand() {
    Measurement m = reading("DC", "2.000", "V", 2, 4);
    TAnalogWindow window(m);
    showExposed(window);
    window.UpdateAnalog();
    const QImage image = rendered(window);
    // The upright needle covers columns 155 and 156 and no more; these rows lie above the band.
    // Lower, at 145 and 165, the same columns are no longer white because the band hides the
    // needle there.
    for (int y : {40, 80, 139}) {
        QVERIFY(!isWhite(image.pixel(154, y)));
        QVERIFY(isWhite(image.pixel(155, y)));
        QVERIFY(isWhite(image.pixel(156, y)));
        QVERIFY(!isWhite(image.pixel(157, y)));
    }
    QVERIFY(!isWhite(image.pixel(155, 145)));
    QVERIFY(!isWhite(image.pixel(156, 165)));
    // The engraved separator crosses the whole window, the hub sits on the pivot.
    QVERIFY(isBlack(image.pixel(5, 150)) && isWhite(image.pixel(5, 151)));
    QVERIFY(isBlack(image.pixel(286, 150)) && isWhite(image.pixel(286, 151)));
    QCOMPARE(inkBounds(image, QRect(140, 165, 30, 20), isBlack), QRect(153, 173, 6, 6));
}

void TestAnalogWindow::ticksCoverWholeDevicePixels_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("width");
    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("1.25") << 1.25 << 1;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("1.75") << 1.75 << 2;
    QTest::newRow("2") << 2.0 << 2;
}

// The near-upright ticks, long and short, cut across at the same radius: each as wide as the
// pen's whole device pixels, whatever the fraction of its position.
void TestAnalogWindow::ticksCoverWholeDevicePixels() {
    QFETCH(double, scale);
    QFETCH(int, width);
    // Value 0 puts the needle at 30 degrees, well clear of the ticks measured between 81 and 99.
    Measurement m = reading("DC", "2.000", "V", 0, 4);
    TAnalogWindow window(m);
    renderedAt(window, 1); // the ticks as kept for another scale are not taken for this one
    const QImage image = renderedAt(window, scale);
    for (int degrees : {81, 84, 87, 90, 93, 96, 99})
        for (double radius : {127.0, 130.0, 133.0})
            QVERIFY2(tickWidthAt(image, scale, degrees, radius) == width,
                     qPrintable(QStringLiteral("%1 degrees at radius %2: %3 device pixels")
                                    .arg(degrees)
                                    .arg(radius)
                                    .arg(tickWidthAt(image, scale, degrees, radius))));
}

void TestAnalogWindow::halfLabelCountsItsBlanks_data() {
    QTest::addColumn<int>("fullScale");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("ink");

    QTest::newRow("4: two blanks push the 2 right") << 4 << "  2"
                                                    << "2";
    QTest::newRow("40: one blank") << 40 << " 20"
                                   << "20";
    QTest::newRow("750: no blank") << 750 << "375"
                                   << "375";
}

void TestAnalogWindow::halfLabelCountsItsBlanks() {
    QFETCH(int, fullScale);
    QFETCH(QString, label);
    QFETCH(QString, ink);
    Measurement m = reading("DC", "0.000", "V", 0, qint16(fullScale));
    TAnalogWindow window(m);
    showExposed(window);
    window.UpdateAnalog();
    const QImage image = rendered(window);

    const QFontMetrics metrics(labelFont());
    // The label is centred on x = 155 with its blanks. If blanks and digit together are 20 wide
    // and the blanks take 10, the text starts at 145 and the 2 at 155; centred without blanks the
    // digit would start at 150.
    const int left = 155 - metrics.horizontalAdvance(label) / 2;
    const int blanks = metrics.horizontalAdvance(label) - metrics.horizontalAdvance(ink);
    const int expected = left + blanks + metrics.tightBoundingRect(ink).left();
    const QRect drawn = inkBounds(image, QRect(100, 8, 110, 20), isBlack);
    QVERIFY2(qAbs(drawn.left() - expected) <= 1,
             qPrintable(QStringLiteral("ink at %1, expected %2").arg(drawn.left()).arg(expected)));
    // (155, 10) is the text's top-left corner, not its baseline.
    const int top = 10 + metrics.ascent() + metrics.tightBoundingRect(ink).top();
    QVERIFY2(qAbs(drawn.top() - top) <= 1,
             qPrintable(QStringLiteral("ink top %1, expected %2").arg(drawn.top()).arg(top)));
}

void TestAnalogWindow::fullScaleLabelIsRightAligned() {
    Measurement m = reading("AC", "700.0", "V", 700, 750);
    TAnalogWindow window(m);
    showExposed(window);
    window.UpdateAnalog();
    const QImage image = rendered(window);
    const QFontMetrics metrics(labelFont());
    const QString full = QStringLiteral("750");
    // The label's advance width ends three pixels before the 292-pixel edge; the visible ink ends
    // at the glyph box's right side, counted from the label's start.
    const int right =
        292 - 3 - metrics.horizontalAdvance(full) + metrics.tightBoundingRect(full).right();
    const QRect drawn = inkBounds(image, QRect(240, 118, 52, 25), isBlack);
    QVERIFY2(qAbs(drawn.right() - right) <= 1, qPrintable(QString::number(drawn.right())));
    QVERIFY(!inkBounds(image, QRect(33, 118, 20, 22), isBlack).isEmpty()); // the "0"
}

void TestAnalogWindow::noRangeRestsAndKeepsSignAndUnit() {
    Measurement m = reading("DC", "-1.000", "V", -1, 4);
    TAnalogWindow window(m);
    showExposed(window);
    window.UpdateAnalog();

    // A full scale of -1 means no range. The value is positive yet the minus stays, which shows
    // that the sign is left from the reading before, while the needle goes back to rest and the
    // labels and function text vanish.
    m = reading("DIO", "0.512", "V", 0.512, -1);
    window.UpdateAnalog();
    QCOMPARE(window.needleTip().toPoint(), QPoint(32, 104));
    QVERIFY(window.Image_Minus->isVisible());
    QVERIFY(!window.Image_Plus->isVisible());
    QCOMPARE(window.Panel1->text(), QStringLiteral("V"));
    const QImage image = rendered(window);
    QVERIFY(inkBounds(image, QRect(33, 118, 20, 22), isBlack).isEmpty());
    QVERIFY(inkBounds(image, QRect(100, 8, 110, 20), isBlack).isEmpty());
    QVERIFY(inkBounds(image, QRect(50, 155, 115, 38), isBlue).isEmpty());
    QVERIFY(needleNear(image, along(QPoint(32, 104), 0.9)));
}

void TestAnalogWindow::temperatureCoversTheCaptionItLeaves() {
    Measurement m = reading("DC", "2.000", "V", 2, 4);
    TAnalogWindow window(m);
    showExposed(window);
    window.UpdateAnalog();

    // The unit box still holds V under the picture: the analog window leaves the caption alone for
    // TEMP readings, and the next reading with an ordinary unit replaces it. The steps share one
    // window because each depends on what the last left behind.
    m = reading("TEMP", " 25.0", CelsiusUnitText, 25, 100);
    window.UpdateAnalog();
    QVERIFY(window.Image14->isVisible());
    QVERIFY(!window.Image13->isVisible());
    QCOMPARE(window.Panel1->text(), QStringLiteral("V"));

    m = reading("TEMP", " 77.0", FahrenheitUnitText, 77, 100);
    window.UpdateAnalog();
    QVERIFY(!window.Image14->isVisible());
    QVERIFY(window.Image13->isVisible());

    m = reading("DC", "12.34", "mV", 0.01234, 40, 1E-3);
    window.UpdateAnalog();
    QVERIFY(!window.Image14->isVisible() && !window.Image13->isVisible());
    QCOMPARE(window.Panel1->text(), QStringLiteral("mV"));
}

void TestAnalogWindow::repaintsOnlyWhenATextChanged_data() {
    QTest::addColumn<Measurement>("next");
    QTest::addColumn<bool>("repaints");
    QTest::addColumn<QPoint>("tip");

    QTest::newRow("same reading again")
        << reading("DC", "2.000", "V", 2, 4) << false << QPoint(155, 33);
    // Only the texts decide: the tip stays at (155, 33) although 2 of 40 would place it at 36
    // degrees. The next row changes the function as well, and then the needle moves to (40, 92).
    QTest::newRow("range changes, texts do not")
        << reading("DC", "2.000", "V", 2, 40) << false << QPoint(155, 33);
    QTest::newRow("function alone changes: needle recomputed")
        << reading("AC", "2.000", "V", 2, 40) << true << QPoint(40, 92);
    QTest::newRow("value changes") << reading("DC", "-1.000", "V", -1, 4) << true << QPoint(84, 52);
}

void TestAnalogWindow::repaintsOnlyWhenATextChanged() {
    QFETCH(Measurement, next);
    QFETCH(bool, repaints);
    QFETCH(QPoint, tip);
    Measurement m = reading("DC", "2.000", "V", 2, 4);
    TAnalogWindow window(m);
    showExposed(window);
    window.UpdateAnalog();
    // Paints still pending from the first update must be delivered before the counter is attached,
    // or they would be counted for the second.
    QCoreApplication::processEvents();

    PaintCounter paints(&window);
    m = next;
    window.UpdateAnalog();
    // Checked before the event loop runs, so a changed reading has to be painted inside
    // UpdateAnalog. Running the events afterwards catches a repaint that was only queued.
    QCOMPARE(paints.count > 0, repaints);
    QCoreApplication::processEvents();
    if (!repaints)
        QCOMPARE(paints.count, 0);
    QCOMPARE(window.needleTip().toPoint(), tip);
    QVERIFY(window.shown().matches(next));
}

// The face beneath the needle is kept between readings: after a change it shows what a window
// that never showed the earlier reading shows.
void TestAnalogWindow::aKeptFaceFollowsRangeAndFunction_data() {
    QTest::addColumn<Measurement>("before");
    QTest::addColumn<Measurement>("after");
    // The rows start from 1 of 4, at 60 degrees. 3 of 4 and 30 of 40 both put the needle at 120,
    // so the second of them differs from the first in its labels, not in its needle.
    const Measurement dc = reading("DC", "1.000", "V", 1, 4);
    QTest::newRow("the needle only") << dc << reading("DC", "3.000", "V", 3, 4);
    QTest::newRow("another range") << dc << reading("DC", "30.00", "V", 30, 40);
    QTest::newRow("another function") << dc << reading("AC", "1.000", "V", 1, 4);
    QTest::newRow("the needle across a label") << dc << reading("DC", "1.100", "V", 1.1, 4);
    QTest::newRow("no range") << dc << reading("DC", "", "", 0, 0);
}

void TestAnalogWindow::aKeptFaceFollowsRangeAndFunction() {
    QFETCH(Measurement, before);
    QFETCH(Measurement, after);
    // The window's own painting: the pictures and the unit box on it keep their own state.
    const auto painted = [](TAnalogWindow& window, double scale) {
        QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    };
    Measurement current = before;
    TAnalogWindow window(current);
    showExposed(window);
    window.UpdateAnalog();
    current = after;
    window.UpdateAnalog();

    Measurement only = after;
    TAnalogWindow reference(only);
    showExposed(reference);
    reference.UpdateAnalog();
    for (double scale : {1.0, 1.25})
        QCOMPARE(painted(window, scale), painted(reference, scale));
    // And on screen, where a reading that only moves the needle repaints the needle's places.
    if (after.FullScale > 0) // without a range the sign and the unit keep what they showed
        QCOMPARE(onScreen(window), onScreen(reference));
}

// Readings that only move the needle repaint its old and new places: swept across the scale,
// past both ends and over the labels, the screen shows what a window drawn once for the reading
// shows.
void TestAnalogWindow::aSweepOfTheNeedleLeavesNoTrace() {
    Measurement current;
    TAnalogWindow window(current);
    showExposed(window);
    // Steps -12 and 12 are full scale; 14 gives 4.667 of 4, or 170 degrees. The angle follows the
    // magnitude, so the needle swings down to 30 degrees at step 0 and out again.
    for (int step = -14; step <= 14; ++step) {
        const double value = 4.0 * step / 12;
        current = reading("DC", QString::number(value, 'f', 3), "V", value, 4);
        window.UpdateAnalog();
        Measurement only = current;
        TAnalogWindow reference(only);
        showExposed(reference);
        reference.UpdateAnalog();
        QVERIFY2(onScreen(window) == onScreen(reference), qPrintable(current.ValueText));
    }
}

TORVIK_TEST_MAIN(TestAnalogWindow)
#include "test_analogwindow.moc"
