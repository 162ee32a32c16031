#include "ui/CursorBlink.h"

#include "support/TestMain.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QStyleHints>

class TestCursorBlink : public QObject {
    Q_OBJECT

private slots:
    void stopsWithoutInputAndComesBackWithIt();
};

void TestCursorBlink::stopsWithoutInputAndComesBackWithIt() {
    QStyleHints& hints = *QGuiApplication::styleHints();
    hints.setCursorFlashTime(1000);
    QLineEdit edit;
    {
        CursorBlinkTimeout timeout;
        QVERIFY(timeout.blinking());
        timeout.stopBlinking(); // ten seconds without a key or a click
        QCOMPARE(hints.cursorFlashTime(), 0);

        // Messages that are no input leave it still.
        QEvent other(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&edit, &other);
        QVERIFY(!timeout.blinking());

        QTest::keyClick(&edit, Qt::Key_5);
        QCOMPARE(hints.cursorFlashTime(), 1000);
        QCOMPARE(edit.text(), QStringLiteral("5"));

        timeout.stopBlinking();
        QTest::mouseClick(&edit, Qt::LeftButton);
        QCOMPARE(hints.cursorFlashTime(), 1000);
        timeout.stopBlinking();
    }
    // Gone, it leaves the desktop's setting as it found it.
    QCOMPARE(hints.cursorFlashTime(), 1000);
}

TORVIK_TEST_MAIN(TestCursorBlink)
#include "test_cursorblink.moc"
