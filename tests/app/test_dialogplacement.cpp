/*
 * Shows each dialog with an off-centre main window as its parent and checks that it lands in the
 * middle of the screen. The table supplies factories instead of dialogs, so each row builds its
 * own with the parent that the test provides.
 */
#include "acquisition/Info.h"
#include "acquisition/SamTime.h"
#include "acquisition/Setup.h"
#include "acquisition/Temp.h"
#include "graph/Load.h"
#include "support/TestMain.h"

#include <QScreen>

#include <functional>
#include <memory>

using DialogFactory = std::function<QDialog*(QWidget* parent)>;
// Lets a factory be stored as a table column and fetched again by type.
Q_DECLARE_METATYPE(DialogFactory)

class TestDialogPlacement : public QObject {
    Q_OBJECT

private slots:
    void centredOnTheScreenNotOverTheMainWindow_data();
    void centredOnTheScreenNotOverTheMainWindow();
};

void TestDialogPlacement::centredOnTheScreenNotOverTheMainWindow_data() {
    QTest::addColumn<DialogFactory>("make");
    QTest::newRow("Info") << DialogFactory([](QWidget* p) { return new TInfoBox(p); });
    QTest::newRow("Interface") << DialogFactory([](QWidget* p) { return new TSetupWindow(p); });
    QTest::newRow("Temp") << DialogFactory([](QWidget* p) { return new TTempWindow(p); });
    QTest::newRow("Time") << DialogFactory([](QWidget* p) { return new TSampleTimeWindow(p); });
    QTest::newRow("Load File") << DialogFactory([](QWidget* p) { return new TLoadWindow(p); });
}

void TestDialogPlacement::centredOnTheScreenNotOverTheMainWindow() {
    QFETCH(DialogFactory, make);
    // Where the main window stands: top left, far from the screen's centre.
    QWidget main;
    main.setGeometry(10, 10, 420, 400);
    main.show();
    // Declared after the parent, so it is destroyed first and takes itself off the parent's child
    // list; the parent then does not delete it a second time.
    std::unique_ptr<QDialog> dialog(make(&main));
    const QPoint screenCentre = main.screen()->availableGeometry().center();

    // The second round starts from a dialog that was moved and hidden, so it proves that centring
    // happens at each showing and not just at the first.
    for (int showing = 0; showing < 2; ++showing) {
        dialog->show();
        const QRect frame = dialog->frameGeometry();
        // Integer centres round, so one pixel is allowed over both axes together: off by 1 in x
        // passes, off by 1 in x and y gives 2 and fails.
        QVERIFY2((frame.center() - screenCentre).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("frame at %1,%2 %3x%4")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())));
        // A move by the user stands until the dialog is shown again.
        dialog->move(frame.topLeft() + QPoint(30, 20));
        QCOMPARE(dialog->frameGeometry().topLeft(), frame.topLeft() + QPoint(30, 20));
        dialog->hide();
    }
}

TORVIK_TEST_MAIN(TestDialogPlacement)
#include "test_dialogplacement.moc"
