#include "platform/qt/QtProgress.h"

#include "support/TestMain.h"

#include <QProgressDialog>

namespace {

QProgressDialog* openBar() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* bar = qobject_cast<QProgressDialog*>(w))
            return bar;
    }
    return nullptr;
}

} // namespace

// The progress bar of the program's long jobs: its Cancel reaches the job at the next report.
class TestProgress : public QObject {
    Q_OBJECT

private slots:
    void cancelReachesTheJobAndTheBarGoesAway();
};

void TestProgress::cancelReachesTheJobAndTheBarGoesAway() {
    QtProgress progress(nullptr, "Export CSV");
    progress.start("Exporting 10 samples to run.csv ...", 10);
    QProgressDialog* bar = openBar();
    QVERIFY(bar);
    QCOMPARE(bar->windowTitle(), QString("Export CSV"));
    QCOMPARE(bar->labelText(), QString("Exporting 10 samples to run.csv ..."));
    QVERIFY(progress.advance(5));
    QCOMPARE(bar->value(), 500);
    bar->cancel(); // as the Cancel button does
    QVERIFY(!progress.advance(6));
    progress.finish();
    QCOMPARE(openBar(), nullptr);
}

TORVIK_TEST_MAIN(TestProgress)
#include "test_progress.moc"
