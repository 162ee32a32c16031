/*
 * Checks the digital window: the value it paints itself at (30, 25), and the unit box Panel1,
 * which starts at x = 224 and holds two pictures for temperatures. UpdateDigital rereads the
 * Measurement the window was built on and repaints when one of the three texts differs from what
 * shown() remembers. The painted value is measured as blue ink and compared with font metrics. For
 * a value too wide at 50 points digitalValuePointSize chooses a smaller size, and the tests also
 * call that function directly.
 */
#include "displays/Digital.h"

#include "DisplayRig.h"
#include "support/TestMain.h"

#include <QLabel>

Q_DECLARE_METATYPE(Measurement)

namespace {

// Where the value is drawn, left of the unit box.
const QRect ValueArea(0, 0, 224, 136);

// Expected sizes come from this font's metrics, so face and weight have to equal what the window
// paints with; the parameter serves the values drawn smaller.
QFont valueFont(int pointSize = 50) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(pointSize);
    font.setBold(true);
    return font;
}

} // namespace

class TestDigitalWindow : public QObject {
    Q_OBJECT

private slots:
    void createdHiddenWithItsLayout();
    void repaintsOnlyWhenATextChanged_data();
    void repaintsOnlyWhenATextChanged();
    void unitBoxFollowsTheReading_data();
    void unitBoxFollowsTheReading();
    void overloadIsDrawnAtItsPlace();
    void emptyValueDrawsNothing();
    void valueSizeFitsTheRoom_data();
    void valueSizeFitsTheRoom();
    void aWideValueIsDrawnWholeLeftOfTheUnitBox_data();
    void aWideValueIsDrawnWholeLeftOfTheUnitBox();
    void resizingMovesAndScalesNothing();
    void showingAgainDrawsTheCurrentReading();
};

void TestDigitalWindow::createdHiddenWithItsLayout() {
    Measurement m;
    TDigitalWindow window(m);
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Zorvan- DIGITAL"));
    QCOMPARE(window.pos(), QPoint(321, 1));
    QCOMPARE(window.Panel1->geometry(), QRect(224, 16, 209, 105));
    QCOMPARE(window.Panel1->alignment(), Qt::AlignCenter);
    QCOMPARE(window.Panel1->font().pixelSize(), 64);
    QVERIFY(!window.Panel1->font().bold());
    QCOMPARE(window.Panel1->palette().color(QPalette::WindowText), QColor(Qt::blue));
    for (QLabel* picture : {window.Image15, window.Image16}) {
        QCOMPARE(picture->parentWidget(), window.Panel1);
        QCOMPARE(picture->geometry(), QRect(31, 16, 82, 65));
        QVERIFY(!picture->isVisibleTo(&window));
    }
    // Nothing is remembered yet, so the first reading with a text in it counts as a change.
    QVERIFY(window.shown().ShownValue.isEmpty());
    QVERIFY(window.shown().ShownUnit.isEmpty());
    QVERIFY(window.shown().ShownFunction.isEmpty());
    // Each picture is drawn when it is first shown.
    window.show();
    for (QLabel* picture : {window.Image15, window.Image16}) {
        // The show event reaches a child only once its window is visible, hence the order.
        picture->show();
        QVERIFY(!picture->pixmap().isNull());
    }
}

void TestDigitalWindow::repaintsOnlyWhenATextChanged_data() {
    QTest::addColumn<Measurement>("next");
    QTest::addColumn<bool>("repaints");

    QTest::newRow("same reading again") << reading("DC", "2.000", "V") << false;
    // The number is 7 while the text stays 2.000: the stored value takes no part in the
    // comparison.
    QTest::newRow("number changes, texts do not") << reading("DC", "2.000", "V", 7) << false;
    QTest::newRow("function alone changes") << reading("AC", "2.000", "V") << true;
    QTest::newRow("value changes") << reading("DC", "2.001", "V") << true;
    QTest::newRow("unit changes") << reading("DC", "2.000", "mV") << true;
}

void TestDigitalWindow::repaintsOnlyWhenATextChanged() {
    QFETCH(Measurement, next);
    QFETCH(bool, repaints);
    Measurement m = reading("DC", "2.000", "V");
    TDigitalWindow window(m);
    showExposed(window);
    window.UpdateDigital();
    // Flushes the first update's paints so that the counter starts from a quiet window.
    QCoreApplication::processEvents();

    PaintCounter paints(&window);
    m = next;
    window.UpdateDigital();
    // A changed reading is painted before the update returns.
    QCOMPARE(paints.count > 0, repaints);
    QCoreApplication::processEvents();
    if (!repaints)
        QCOMPARE(paints.count, 0);
    QVERIFY(window.shown().matches(next));
}

void TestDigitalWindow::unitBoxFollowsTheReading_data() {
    QTest::addColumn<Measurement>("before");
    QTest::addColumn<Measurement>("after");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("celsius");
    QTest::addColumn<bool>("fahrenheit");

    const Measurement volts = reading("DC", "2.000", "V");
    const Measurement celsius = reading("TEMP", " 25.0", CelsiusUnitText);
    const Measurement fahrenheit = reading("TEMP", " 77.0", FahrenheitUnitText);
    QTest::newRow("Celsius picture, empty caption") << volts << celsius << "" << true << false;
    QTest::newRow("Fahrenheit picture") << volts << fahrenheit << "" << false << true;
    QTest::newRow("Celsius to Fahrenheit") << celsius << fahrenheit << "" << false << true;
    QTest::newRow("TEMP to DC hides both")
        << celsius << reading("DC", "12.34", "mV") << "mV" << false << false;
    // For TEMP the caption is emptied whatever the unit; a picture needs one of the two degree
    // texts as well, so K leaves the box blank.
    QTest::newRow("TEMP in another unit hides both")
        << celsius << reading("TEMP", "298", "K") << "" << false << false;
    QTest::newRow("prefix shown") << volts << reading("RES", "1.234", "kOhm") << "kOhm" << false
                                  << false;
}

void TestDigitalWindow::unitBoxFollowsTheReading() {
    QFETCH(Measurement, before);
    QFETCH(Measurement, after);
    QFETCH(QString, caption);
    QFETCH(bool, celsius);
    QFETCH(bool, fahrenheit);
    // Two updates follow each other on one window, because a picture or caption of the first
    // reading must be gone after the second.
    Measurement m = before;
    TDigitalWindow window(m);
    showExposed(window);
    window.UpdateDigital();
    m = after;
    window.UpdateDigital();
    QCoreApplication::processEvents();
    QCOMPARE(window.Panel1->text(), caption);
    QCOMPARE(window.Image15->isVisible(), celsius);
    QCOMPARE(window.Image16->isVisible(), fahrenheit);

    // The picture shows over the box in blue.
    const QImage image = rendered(window);
    // Moves the picture's place from box to window coordinates: (31, 16) becomes (255, 32). The
    // area runs to x = 336 and so includes the centre of the box near 328, where a caption also
    // puts blue ink; hence the caption in the check below.
    const QRect pictureArea = window.Image15->geometry().translated(window.Panel1->pos());
    QCOMPARE(inkBounds(image, pictureArea, isBlue).isEmpty(),
             !celsius && !fahrenheit && caption.isEmpty());
}

void TestDigitalWindow::overloadIsDrawnAtItsPlace() {
    Measurement m = reading("DC", "OL", "mV");
    TDigitalWindow window(m);
    showExposed(window);
    window.UpdateDigital();
    QCOMPARE(window.Panel1->text(), QStringLiteral("mV"));

    const QImage image = rendered(window);
    const QRect ink = inkBounds(image, ValueArea, isBlue);
    const QFontMetrics metrics(valueFont());
    const QRect glyphs = metrics.tightBoundingRect(QStringLiteral("OL"));
    // Bold 50 points: the letters are far taller than a small font's, and start at (30, 25).
    QVERIFY2(qAbs(ink.left() - (30 + glyphs.left())) <= 2, qPrintable(QString::number(ink.left())));
    // Glyph tops are negative, counted up from the baseline. If the ascent is 60 and the glyph top
    // -48, the ink starts at 25 + 60 - 48 = 37.
    QVERIFY2(qAbs(ink.top() - (25 + metrics.ascent() + glyphs.top())) <= 2,
             qPrintable(QString::number(ink.top())));
    QVERIFY2(ink.height() > 40, qPrintable(QString::number(ink.height())));
}

void TestDigitalWindow::emptyValueDrawsNothing() {
    // The unit is empty too, since the whole image is searched and a caption would be blue ink.
    // The time text is filled in, yet must not appear in blue either.
    Measurement m = reading("DC", "", "");
    m.TimeText = QStringLiteral("12:00:00");
    TDigitalWindow window(m);
    showExposed(window);
    window.UpdateDigital();
    const QImage image = rendered(window);
    QVERIFY(inkBounds(image, image.rect(), isBlue).isEmpty());
}

void TestDigitalWindow::valueSizeFitsTheRoom_data() {
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("size");
    // A text as wide as 0.6 of the point size for each character, in a room of 194 pixels.
    QTest::newRow("five characters keep 50 points") << 5 << 50;
    QTest::newRow("six characters just fit at 53, so 50") << 6 << 50;
    // 7 * 46 * 6 / 10 is 193 and fits 194, while 47 points give 197; for eight characters 40 gives
    // 192 and 41 gives 196.
    QTest::newRow("seven characters") << 7 << 46;
    QTest::newRow("eight characters") << 8 << 40;
    QTest::newRow("never below the smallest size") << 200 << MinValuePointSize;
    QTest::newRow("nothing to draw") << 0 << 50;
}

void TestDigitalWindow::valueSizeFitsTheRoom() {
    QFETCH(int, characters);
    QList<int> asked;
    const int size = digitalValuePointSize(194, [&](int points) {
        asked << points;
        return characters * points * 6 / 10;
    });
    QTEST(size, "size");
    // The list is not empty even for a text without characters, because the largest size is
    // measured first in every case. The bound below allows one measurement for each size from 50
    // down to the smallest.
    QCOMPARE(asked.first(), 50);
    QVERIFY(asked.size() <= 50 - MinValuePointSize + 1);
}

void TestDigitalWindow::aWideValueIsDrawnWholeLeftOfTheUnitBox_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("shrunk");
    QTest::newRow("1200 degC in Fahrenheit") << "2192.0" << FahrenheitUnitText << true;
    QTest::newRow("negative with a decimal") << "-1234.5"
                                             << "mV" << true;
    QTest::newRow("twenty-character reply") << "1.2345678901234"
                                            << "V" << true;
    QTest::newRow("a usual reading keeps its size") << "-1.234"
                                                    << "V" << false;
}

void TestDigitalWindow::aWideValueIsDrawnWholeLeftOfTheUnitBox() {
    QFETCH(QString, value);
    QFETCH(QString, unit);
    QFETCH(bool, shrunk);
    Measurement m = reading(unit == FahrenheitUnitText ? "TEMP" : "DC", value, unit);
    TDigitalWindow window(m);
    showExposed(window);
    window.UpdateDigital();

    const QImage image = rendered(window);
    const QRect ink = inkBounds(image, ValueArea, isBlue);
    // All of the value shows, and it ends before the unit box.
    QVERIFY2(ink.right() < 222, qPrintable(QString::number(ink.right())));
    const QFontMetrics full(valueFont());
    const QRect fullGlyphs = full.tightBoundingRect(value);
    if (!shrunk) {
        QVERIFY2(qAbs(ink.width() - fullGlyphs.width()) <= 2,
                 qPrintable(QString::number(ink.width())));
        return;
    }
    QVERIFY(30 + fullGlyphs.right() > 223); // at 50 points it would run under the box
    // The expected size comes from the window's own search rule with the real advance widths, so
    // this checks that the painting uses its result; the rule itself is tested in
    // valueSizeFitsTheRoom.
    const int size = digitalValuePointSize(
        192, [&](int points) { return QFontMetrics(valueFont(points)).horizontalAdvance(value); });
    QVERIFY(size < 50);
    const QRect glyphs = QFontMetrics(valueFont(size)).tightBoundingRect(value);
    QVERIFY2(qAbs(ink.width() - glyphs.width()) <= 2,
             qPrintable(QStringLiteral("%1 drawn, %2 at %3 points")
                            .arg(ink.width())
                            .arg(glyphs.width())
                            .arg(size)));
    // The top-left corner of the value stays where the window draws it.
    QVERIFY2(qAbs(ink.left() - (30 + glyphs.left())) <= 2, qPrintable(QString::number(ink.left())));
}

void TestDigitalWindow::resizingMovesAndScalesNothing() {
    Measurement m = reading("DC", "-1.234", "V");
    TDigitalWindow window(m);
    showExposed(window);
    window.UpdateDigital();
    // The search area ends at 120, inside the later width of 180, so narrowing the window cannot
    // change the width of the ink found.
    const QRect before = inkBounds(rendered(window), QRect(0, 0, 120, 136), isBlue);

    // The box stays at x = 224 though the window is then only 180 wide: nothing is laid out anew.
    // In height the value is cut, its last row being 70 - 1 = 69.
    window.resize(180, 70);
    QCoreApplication::processEvents();
    QCOMPARE(window.Panel1->geometry(), QRect(224, 16, 209, 105));
    const QRect after = inkBounds(rendered(window), QRect(0, 0, 120, 136), isBlue);
    QCOMPARE(after.topLeft(), before.topLeft());
    QCOMPARE(after.width(), before.width());
    QCOMPARE(after.bottom(), 69); // cut off at the window's edge
}

void TestDigitalWindow::showingAgainDrawsTheCurrentReading() {
    Measurement m = reading("DC", "2.000", "V");
    TDigitalWindow window(m);
    showExposed(window);
    window.UpdateDigital();
    window.hide();

    // No update while hidden; the next paint draws the latest reading all the same.
    m = reading("TEMP", " 25.0", CelsiusUnitText);
    showExposed(window);
    QVERIFY(window.Image15->isVisible());
    QCOMPARE(window.Panel1->text(), QString());
    // Painting does not touch the remembered texts; UpdateDigital does, so they still hold the
    // first reading and the next update would find a difference.
    QCOMPARE(window.shown().ShownValue, QStringLiteral("2.000"));
}

TORVIK_TEST_MAIN(TestDigitalWindow)
#include "test_digitalwindow.moc"
