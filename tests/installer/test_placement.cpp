/*
 * Checks the arithmetic that puts a window's frame into the bottom right corner of an area or
 * centres it over an owner, and then the placer that applies such a rule to a real window. The
 * first two parts are tables of pure numbers and need no window. The last shows a window, because
 * its outer size is known only after the window system has framed it, and the position must then
 * be worked out again.
 */
#include "installer/FramePlacer.h"
#include "installer/Placement.h"

#include "support/TestMain.h"

#include <QScreen>

// The frame positions that place the dialogs and message boxes; sizes are the frame's outer
// size, window manager's border and title included.
class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void insideBottomRight_data();
    void insideBottomRight();
    void centredOver_data();
    void centredOver();
    void placedAgainOnceFramed();
};

void TestPlacement::insideBottomRight_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QPoint>("expected");
    const QRect screen(0, 0, 1024, 768);
    const QSize paths(361, 251);
    // Border 1, title 20, as Openbox frames a dialog.
    const QMargins frame(1, 20, 1, 1);
    // The area's far edge less margin and size: 1024-20-361 = 643 and 768-20-251 = 497.
    QTest::newRow("paths dialog without a frame") << screen << paths << 20 << QPoint(643, 497);
    // The frame adds 2 to the width and 21 to the height, so the 363x272 outer size starts at 641,
    // 476.
    QTest::newRow("paths dialog in its frame")
        << screen << paths.grownBy(frame) << 20 << QPoint(641, 476);
    QTest::newRow("change-directory dialog in its frame")
        << screen << QSize(257, 317).grownBy(frame) << 5 << QPoint(760, 425);
    QTest::newRow("screen right of another")
        << QRect(1920, 0, 1024, 768) << paths.grownBy(frame) << 20 << QPoint(2561, 476);
    // The panel takes 30 from the top, but the area still ends at 30+738 = 768, so the result
    // equals that of the full screen.
    QTest::newRow("screen below a panel")
        << QRect(0, 30, 1024, 738) << paths.grownBy(frame) << 20 << QPoint(641, 476);
}

void TestPlacement::insideBottomRight() {
    QFETCH(QRect, area);
    QFETCH(QSize, outer);
    QFETCH(int, margin);
    QFETCH(QPoint, expected);
    // The leading :: is needed: inside the class the plain name means this slot, not the function
    // under test.
    const QPoint at = ::insideBottomRight(area, outer, margin);
    QCOMPARE(at, expected);
    QCOMPARE(QRect(at, outer).bottomRight(), area.bottomRight() - QPoint(margin, margin));
}

void TestPlacement::centredOver_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QPoint>("expected");
    // The progress dialog in its frame, centred on the screen.
    const QRect progress(310, 303, 404, 161);
    QTest::newRow("short text over the progress dialog")
        << progress << QSize(164, 105) << QPoint(430, 331);
    QTest::newRow("wide text over the progress dialog")
        << progress << QSize(414, 105) << QPoint(305, 331);
    QTest::newRow("over the full-screen background")
        << QRect(0, 0, 1024, 768) << QSize(164, 105) << QPoint(430, 331);
    // Centring gives x = 0+(100-164)/2 = -32, which is moved to the screen's edge at 0.
    QTest::newRow("owner at the left edge keeps the box on screen")
        << QRect(0, 300, 100, 100) << QSize(164, 105) << QPoint(0, 298);
    // Centring gives 922, 706; the last position that shows the whole box is 1024-164 = 860 and
    // 768-105 = 663.
    QTest::newRow("owner at the bottom right keeps the box on screen")
        << QRect(984, 748, 40, 20) << QSize(164, 105) << QPoint(860, 663);
    // The right limit would be 1024-1100 = -76, so the left and top limits must win over the right
    // and bottom ones.
    QTest::newRow("box larger than the screen shows its top left")
        << progress << QSize(1100, 800) << QPoint(0, 0);
}

void TestPlacement::centredOver() {
    QFETCH(QRect, owner);
    QFETCH(QSize, outer);
    QFETCH(QPoint, expected);
    QCOMPARE(::centredOver(owner, outer, QRect(0, 0, 1024, 768)), expected);
}

// As at start-up: placed while it has no frame yet, shown, and framed by the window system.
void TestPlacement::placedAgainOnceFramed() {
    QWidget window(nullptr, Qt::Dialog);
    window.setFixedSize(361, 251);
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    FramePlacer placer(window,
                       [&](const QSize& outer) { return ::insideBottomRight(area, outer, 20); });
    placer.place();
    QCOMPARE(window.frameGeometry(), window.geometry());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Without a real frame the next comparison would prove nothing about placing again, so the
    // platform has to supply one.
    QVERIFY(window.frameGeometry() != window.geometry());
    QTRY_COMPARE(window.frameGeometry().bottomRight(), area.bottomRight() - QPoint(20, 20));
    QVERIFY(placer.inPlace());
}

TORVIK_TEST_MAIN(TestPlacement)
#include "test_placement.moc"
