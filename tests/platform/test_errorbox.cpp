/*
 * Checks that runGuarded turns an exception escaping from the work into an error box with an OK
 * button and a false result, while work that ends normally runs once, gives true and shows
 * nothing.
 */
#include "fakes/FakeDialogs.h"
#include "platform/Exception.h"
#include "platform/qt/Application.h"

#include "support/TestMain.h"

class TestErrorBox : public QObject {
    Q_OBJECT

private slots:
    void escapedExceptionIsShownAndSwallowed();
    void normalWorkShowsNothing();
};

void TestErrorBox::escapedExceptionIsShownAndSwallowed() {
    FakeDialogs dialogs;
    QVERIFY(!runGuarded(&dialogs, [] { throw Exception("Device already open."); }));
    // A standard exception is shown by its what() text, like the program's own.
    QVERIFY(!runGuarded(&dialogs, [] { throw std::runtime_error("disk full"); }));
    QCOMPARE(dialogs.askedTexts(), (QStringList{"Device already open.", "disk full"}));
    QCOMPARE(dialogs.asked().first().icon, MessageIcon::Error);
    QCOMPARE(dialogs.asked().first().buttons, MessageButtons::Ok);
}

void TestErrorBox::normalWorkShowsNothing() {
    FakeDialogs dialogs;
    int runs = 0;
    QVERIFY(runGuarded(&dialogs, [&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(dialogs.asked().isEmpty());
}

TORVIK_TEST_MAIN(TestErrorBox)
#include "test_errorbox.moc"
