/*
 * Opens the installer's real message boxes and checks that each stands centred over its owner, or
 * over the screen when it has none. show() blocks until the box is answered, so a timer set
 * beforehand does the work from inside the box's own event loop: it finds the box, waits for its
 * place, records its frame and closes it. The test then judges the recorded frame, as the box is
 * gone by that time.
 */
#include "installer/MessageBoxes.h"

#include "support/TestMain.h"

#include <QDialog>
#include <QMessageBox>
#include <QScreen>

// The real message boxes, answered as soon as they stand where they belong.
class TestMessageBoxes : public QObject {
    Q_OBJECT
private slots:
    void centredOverTheirWindow_data();
    void centredOverTheirWindow();
};

void TestMessageBoxes::centredOverTheirWindow_data() {
    QTest::addColumn<QPoint>("ownerAt");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("button");
    const QString cannotCreate = "Cannot create the directory /home/anna/TORVIK: File exists";
    // On a 1024x768 screen this is the centred place of the 402x140 owner: (1024-402)/2 = 311 and
    // (768-140)/2 = 314.
    QTest::newRow("directory error over the progress dialog")
        << QPoint(311, 314) << cannotCreate << int(MessageButton::Ok);
    QTest::newRow("copy error over the progress dialog")
        << QPoint(311, 314) << QString("Can\u00B4t copy file") << int(MessageButton::Cancel);
    QTest::newRow("copy error over a dialog off centre")
        << QPoint(40, 500) << QString("Can\u00B4t copy file") << int(MessageButton::Cancel);
    // The point (-1, -1) marks a row without an owner; show() then gets a null window.
    QTest::newRow("no window: centred on the screen")
        << QPoint(-1, -1) << QString("Installation is not complete") << int(MessageButton::Ok);
}

void TestMessageBoxes::centredOverTheirWindow() {
    QFETCH(QPoint, ownerAt);
    QFETCH(QString, text);
    QFETCH(int, button);
    QDialog owner;
    owner.setFixedSize(402, 140);
    const bool hasOwner = ownerAt != QPoint(-1, -1);
    if (hasOwner) {
        owner.move(ownerAt);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Read after the owner is exposed, so that a frame added by the window system is counted.
    const QPoint expected = hasOwner ? owner.frameGeometry().center() : screen.center();

    QRect box;
    bool answered = false;
    // Must be queued before show(), which returns only once a box has been answered. The
    // references to locals hold because the lambda runs within that call.
    QTimer::singleShot(0, this, [&] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // Placed at show; waits only for the window system to report it.
        if (!QTest::qWaitFor([&] {
                // One pixel of slack covers the rounding of centres: QRect::center() halves whole
                // numbers.
                return (shown->frameGeometry().center() - expected).manhattanLength() <= 1;
            }))
            qWarning("the box never stood centred");
        box = shown->frameGeometry();
        answered = true;
        shown->done(0);
    });
    QtMessageBoxes().show(hasOwner ? &owner : nullptr, MessageKind::Error, MessageButton(button),
                          text);

    QVERIFY(answered);
    QVERIFY2((box.center() - expected).manhattanLength() <= 1,
             qPrintable(QString("box at %1,%2 %3x%4")
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())));
    QVERIFY(screen.contains(box));
}

TORVIK_TEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
