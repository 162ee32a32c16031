/*
 * Checks TPrintWindow, the small box shown while a printout runs: its fixed look, and the way a
 * cancel travels. showFor gives the dialog a tag and a callback; the Cancel button, Escape and the
 * close box lead to that callback until the dialog is hidden. The tests attach callbacks that
 * count into one of two counters, which shows both that a cancel arrived and which printout it
 * reached.
 */
#include "print/Print.h"

#include "support/TestMain.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

class TestListPrintDialog : public QObject {
    Q_OBJECT

private slots:
    void init();

    void layout();
    void cancelGoesToTheRunningPrintout_data();
    void cancelGoesToTheRunningPrintout();
    void cancelAfterTheJobDoesNothing();
    void showForAJob();
    void escapePressesCancel();
    void closeBoxCancels();
    void staysInItsOwnSizeAndInSight_data();
    void staysInItsOwnSizeAndInSight();

private:
    void countCancels(TPrintWindow& dialog, int tag);

    int listCancels_ = 0;
    int graphCancels_ = 0;
};

// Qt Test calls this before every test function and every data row, all on the same object, so
// counts would otherwise carry over from one run to the next.
void TestListPrintDialog::init() {
    listCancels_ = 0;
    graphCancels_ = 0;
}

// Two printouts with the tags their users give them.
constexpr int ListTag = 0;
constexpr int GraphTag = 1;

// Shows the dialog with a callback that counts for the given tag. The conditional yields the
// member itself, not a copy, so the increment lands in the counter. The tag is captured by value
// because the callback runs after this method has returned.
void TestListPrintDialog::countCancels(TPrintWindow& dialog, int tag) {
    dialog.showFor(tag, [this, tag] { ++(tag == ListTag ? listCancels_ : graphCancels_); });
}

void TestListPrintDialog::layout() {
    TPrintWindow dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Print"));
    QCOMPARE(dialog.size(), QSize(219, 108));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.font().pixelSize(), 11);
    QVERIFY(dialog.font().bold());

    // The positions are symmetric in the width of 219: the frame ends at 10 + 199 = 209, leaving
    // 10 on the right, and the button below ends at 71 + 77 = 148, leaving 71.
    QCOMPARE(dialog.Bevel->geometry(), QRect(10, 8, 199, 51));
    QCOMPARE(dialog.Bevel->frameShape(), QFrame::Box);
    QCOMPARE(dialog.PrintLabel->text(), QStringLiteral("Zorvan Value Printing ..."));
    QCOMPARE(dialog.PrintLabel->x(), 16);
    QCOMPARE(dialog.PrintLabel->y(), 26);
    QCOMPARE(dialog.PrintLabel->width(), 189);
    QCOMPARE(dialog.PrintLabel->alignment(), Qt::AlignCenter);
    QCOMPARE(dialog.CancelBtn->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog.CancelBtn->geometry(), QRect(71, 72, 77, 27));
    QVERIFY(!dialog.CancelBtn->icon().isNull());
    // A new dialog has the same tag as a list printout, so the tag alone does not tell whether a
    // job is attached.
    QCOMPARE(dialog.Tag, 0);
    QVERIFY(!dialog.isVisible());
}

void TestListPrintDialog::cancelGoesToTheRunningPrintout_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("listCancels");
    QTest::addColumn<int>("graphCancels");
    QTest::newRow("list printing") << ListTag << 1 << 0;
    QTest::newRow("graph printing") << GraphTag << 0 << 1;
}

void TestListPrintDialog::cancelGoesToTheRunningPrintout() {
    QFETCH(int, tag);
    TPrintWindow dialog;
    dialog.CancelBtn->click(); // no printout attached yet
    // The other printout ran before and has ended: its Cancel is gone with it.
    countCancels(dialog, tag == ListTag ? GraphTag : ListTag);
    // Hiding is what ends a printout for the dialog; the callback attached above must not be
    // called by the click further down.
    dialog.hide();
    countCancels(dialog, tag);
    QCOMPARE(dialog.Tag, tag);
    dialog.CancelBtn->click();
    // QTEST compares with the named column of the current row, so the counter of the other
    // printout is checked to be zero as well.
    QTEST(listCancels_, "listCancels");
    QTEST(graphCancels_, "graphCancels");
}

void TestListPrintDialog::cancelAfterTheJobDoesNothing() {
    TPrintWindow dialog;
    countCancels(dialog, ListTag);
    dialog.hide();
    // Both the button and the key are tried, since either could still reach a callback left
    // behind.
    dialog.CancelBtn->click();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(listCancels_, 0);
}

void TestListPrintDialog::showForAJob() {
    TPrintWindow dialog;
    // A job may come without a callback; the dialog must still be shown and placed.
    dialog.showFor(GraphTag, nullptr);
    QCOMPARE(dialog.Tag, GraphTag);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), dialog.CancelBtn);
    const QPoint centre = dialog.screen()->availableGeometry().center();
    // Centres are whole pixels, and a rectangle with an even side has its true centre between two
    // of them. One pixel of difference in total, x and y added, is allowed for that rounding.
    QVERIFY((dialog.frameGeometry().center() - centre).manhattanLength() <= 1);
}

void TestListPrintDialog::escapePressesCancel() {
    TPrintWindow dialog;
    countCancels(dialog, ListTag);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(listCancels_, 1);
    // The printout hides the dialog once its job has ended.
    QVERIFY(dialog.isVisible());
}

void TestListPrintDialog::closeBoxCancels() {
    TPrintWindow dialog;
    countCancels(dialog, GraphTag);
    // Unlike Escape, which leaves the dialog up until the job ends, closing both cancels and hides
    // it. close() returns true only if the dialog accepted the event.
    QVERIFY(dialog.close());
    QCOMPARE(graphCancels_, 1);
    QCOMPARE(listCancels_, 0);
    QVERIFY(!dialog.isVisible());
}

void TestListPrintDialog::staysInItsOwnSizeAndInSight_data() {
    QTest::addColumn<int>("state");
    QTest::newRow("minimised") << int(Qt::WindowMinimized);
    QTest::newRow("maximised") << int(Qt::WindowMaximized);
    QTest::newRow("full screen") << int(Qt::WindowFullScreen);
}

// What a window manager's minimise or maximise button would do while a job runs: the dialog
// comes back as it was, with Cancel in sight.
void TestListPrintDialog::staysInItsOwnSizeAndInSight() {
    QFETCH(int, state);
    TPrintWindow dialog;
    countCancels(dialog, ListTag);
    // Taken after showFor, which places the dialog, so that the comparison below covers position
    // as well as size.
    const QRect placed = dialog.frameGeometry();
    dialog.setWindowState(Qt::WindowState(state));
    // Gives the dialog a turn of the event loop to undo the change of state before it is examined.
    QCoreApplication::processEvents();
    QCOMPARE(dialog.windowState(), Qt::WindowNoState);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.size(), QSize(219, 108));
    QCOMPARE(dialog.frameGeometry(), placed);
    // Being minimised or maximised must not be taken for a cancel.
    QCOMPARE(listCancels_, 0);
}

TORVIK_TEST_MAIN(TestListPrintDialog)
#include "test_printdialog.moc"
