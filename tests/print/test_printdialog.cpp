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
    void showForAJob();
    void escapePressesCancel();
    void closeBoxCancels();

private:
    void countCancels(TPrintWindow& dialog);

    int listCancels_ = 0;
    int graphCancels_ = 0;
};

void TestListPrintDialog::init() {
    listCancels_ = 0;
    graphCancels_ = 0;
}

void TestListPrintDialog::countCancels(TPrintWindow& dialog) {
    dialog.cancelListPrint = [this] { ++listCancels_; };
    dialog.cancelGraphPrint = [this] { ++graphCancels_; };
}

void TestListPrintDialog::layout() {
    TPrintWindow dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Print"));
    QCOMPARE(dialog.size(), QSize(219, 108));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QCOMPARE(dialog.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.font().pixelSize(), 11);
    QVERIFY(dialog.font().bold());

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
    QCOMPARE(dialog.Tag, TPrintWindow::ListPrintTag);
    QVERIFY(!dialog.isVisible());
}

void TestListPrintDialog::cancelGoesToTheRunningPrintout_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("listCancels");
    QTest::addColumn<int>("graphCancels");
    QTest::newRow("list printing") << 0 << 1 << 0;
    QTest::newRow("graph printing") << 1 << 0 << 1;
    QTest::newRow("unknown origin") << 2 << 0 << 0;
    QTest::newRow("negative origin") << -1 << 0 << 0;
}

void TestListPrintDialog::cancelGoesToTheRunningPrintout() {
    QFETCH(int, tag);
    TPrintWindow dialog;
    dialog.CancelBtn->click(); // no printout attached yet
    countCancels(dialog);
    dialog.Tag = tag;
    dialog.CancelBtn->click();
    QTEST(listCancels_, "listCancels");
    QTEST(graphCancels_, "graphCancels");
}

void TestListPrintDialog::showForAJob() {
    TPrintWindow dialog;
    dialog.showFor(TPrintWindow::GraphPrintTag);
    QCOMPARE(dialog.Tag, TPrintWindow::GraphPrintTag);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), dialog.CancelBtn);
    const QPoint centre = dialog.screen()->availableGeometry().center();
    QVERIFY((dialog.frameGeometry().center() - centre).manhattanLength() <= 1);
}

void TestListPrintDialog::escapePressesCancel() {
    TPrintWindow dialog;
    countCancels(dialog);
    dialog.showFor(TPrintWindow::ListPrintTag);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(listCancels_, 1);
    // The printout hides the dialog once its job has ended.
    QVERIFY(dialog.isVisible());
}

void TestListPrintDialog::closeBoxCancels() {
    TPrintWindow dialog;
    countCancels(dialog);
    dialog.showFor(TPrintWindow::GraphPrintTag);
    QVERIFY(dialog.close());
    QCOMPARE(graphCancels_, 1);
    QCOMPARE(listCancels_, 0);
    QVERIFY(!dialog.isVisible());
}

TORVIK_TEST_MAIN(TestListPrintDialog)
#include "test_printdialog.moc"
