#include "installer/OnScreen.h"

#include "support/TestMain.h"

#include <QWindow>

// The progress dialog is painted only once the window system shows it; under a window manager
// that takes some round trips after show(), here a few turns of the event loop.
class TestOnScreen : public QObject {
    Q_OBJECT
private slots:
    void waitsForAWindowShownLate();
    void givesUpAtTheBound();
};

namespace {

// Runs action after the event loop has turned twice: one pass of events is not enough.
void later(QObject* context, std::function<void()> action) {
    QTimer::singleShot(0, context, [context, action] { QTimer::singleShot(0, context, action); });
}

} // namespace

void TestOnScreen::waitsForAWindowShownLate() {
    QWindow window;
    window.resize(100, 80);
    later(&window, [&window] { window.show(); });
    // One pass of events, all setup used to allow, misses it.
    QCoreApplication::processEvents();
    QVERIFY(!window.isExposed());
    QVERIFY(waitForWindow(window, 10000, [&window] { return window.isExposed(); }));
}

void TestOnScreen::givesUpAtTheBound() {
    QWindow never;
    QVERIFY(!waitForWindow(never, 1, [&never] { return never.isExposed(); }));
}

TORVIK_TEST_MAIN(TestOnScreen)
#include "test_on_screen.moc"
