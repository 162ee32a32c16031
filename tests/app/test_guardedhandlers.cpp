/*
 * Provokes errors in the sample time, interface and print commands and checks that each gives one
 * error box and no other change. Each table row holds a step that sets up its failure and fires
 * the real button or menu action, with the text expected in the box. The test snapshots the state
 * as a string, runs the step and compares.
 */
#include "support/TestMain.h"
#include "tests/app/ProgramRig.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

namespace {

using Step = std::function<void(ProgramRig&)>;

// What a failed command must leave as it was. (A new port is tried only after the old one is
// closed, so whether a port is open is not part of it.)
QString stateOf(ProgramRig& r) {
    TMainWindow& w = r.program->MainWindow;
    // Read from disk, so a setting saved before the command failed would show up as a difference.
    QFile ini(r.dir.filePath("TORVIK.INI"));
    ini.open(QIODevice::ReadOnly);
    return QStringList{QString::number(w.sampleTicks()),
                       w.TimePanel->text(),
                       w.ComPanel->text(),
                       QString::fromLatin1(ini.readAll()),
                       QString::number(r.printer->jobsSubmitted),
                       QString::number(r.program->PrintWindow.isVisible())}
        .join('|');
}

} // namespace

// Lets a step be stored in the table's command column.
Q_DECLARE_METATYPE(Step)

// A command whose handler raises an error shows it in the error box, as a real click or menu
// choice; nothing escapes into the event loop and the state stays as it was.
class TestGuardedHandlers : public QObject {
    Q_OBJECT

private slots:
    void errorReachesTheBoxAndChangesNothing_data();
    void errorReachesTheBoxAndChangesNothing();
};

void TestGuardedHandlers::errorReachesTheBoxAndChangesNothing_data() {
    QTest::addColumn<Step>("command");
    QTest::addColumn<QString>("error");

    const auto typeSampleTime = [](ProgramRig& r) {
        // The answer is queued before the command opens the dialog. It accepts directly, without a
        // click on OK, so "abc" reaches the conversion whatever state that button is in.
        r.dialogs.onNextDialog([](QDialog& d) {
            static_cast<TSampleTimeWindow&>(d).TimeEdit->setText("abc");
            return int(QDialog::Accepted);
        });
    };
    // The helper is captured by copy: the step runs after this function has returned, when a
    // reference to a local would dangle.
    QTest::newRow("Sample Time abc, button") << Step([=](ProgramRig& r) {
        typeSampleTime(r);
        r.program->MainWindow.TimeButton->click();
    }) << "'abc' is not a valid floating point value";
    QTest::newRow("Sample Time abc, menu") << Step([=](ProgramRig& r) {
        typeSampleTime(r);
        r.program->MainWindow.SampleTime_M->trigger();
    }) << "'abc' is not a valid floating point value";

    const auto chooseMissingPort = [](ProgramRig& r) {
        // Scripted within the step, when the rig is already built, so the failure meets the port
        // chosen in the dialog and not the one opened at the start.
        r.serial.scriptOpen(SerialDevice::NoHardware);
        r.dialogs.onNextDialog([](QDialog& d) {
            static_cast<TSetupWindow&>(d).Port3->setChecked(true);
            return int(QDialog::Accepted);
        });
    };
    QTest::newRow("Interface on a missing port, button") << Step([=](ProgramRig& r) {
        chooseMissingPort(r);
        r.program->MainWindow.ComButton->click();
    }) << "Missing Hardware.";
    QTest::newRow("Interface on a missing port, menu") << Step([=](ProgramRig& r) {
        chooseMissingPort(r);
        r.program->MainWindow.Interface_M->trigger();
    }) << "Missing Hardware.";

    QTest::newRow("list Print while a job runs") << Step([](ProgramRig& r) {
        // With both range fields filled in, the click gets as far as the busy printer.
        r.program->ListWindow.PrintBegin->setText("1");
        r.program->ListWindow.PrintEnd->setText("2");
        r.program->ListWindow.PrintBtn->click();
    }) << "A print job is already running.";
    QTest::newRow("graph Print while a job runs")
        << Step([](ProgramRig& r) { r.program->GraphWindow.PrintButton->click(); })
        << "A print job is already running.";
    QTest::newRow("graph popup Print while a job runs")
        << Step([](ProgramRig& r) { r.program->GraphWindow.Print_P->trigger(); })
        << "A print job is already running.";
}

void TestGuardedHandlers::errorReachesTheBoxAndChangesNothing() {
    QFETCH(Step, command);
    QFETCH(QString, error);
    ProgramRig rig;
    rig.reading("DC 1.234 V");
    // The rows carry no flag for this; the expected text tells which of them need a busy printer.
    const bool printRow = error.contains("print job");
    if (printRow)
        rig.printer->beginDoc(); // another job holds the printer
    // Taken after the other job has begun, so that job is part of both snapshots and does not
    // count as a change.
    const QString before = stateOf(rig);
    // Forgets boxes from the setup, so the list below holds just those the command raised.
    rig.dialogs.clear();

    command(rig);

    // Comparing the whole list also catches a second box, such as one error reported twice.
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{error});
    QCOMPARE(rig.dialogs.asked().first().icon, MessageIcon::Error);
    QCOMPARE(stateOf(rig), before);
}

TORVIK_TEST_MAIN(TestGuardedHandlers)
#include "test_guardedhandlers.moc"
