/*
 * Drives one assembled program through its windows and checks that an action in one shows up in
 * another. A data row carries two functions, one that acts on the rig and one that inspects it,
 * and the single test body runs them in that order on a rig made for that row. Readings enter as
 * meter text through the rig, while file choices and print jobs go through the rig's dialogs and
 * printer. The list, the graph and the displays are then compared with the sample tables and store
 * that they share through the main window.
 */
#include "app/Program.h"
#include "list/ListView.h"
#include "support/TestMain.h"
#include "tests/app/ProgramRig.h"

#include <QLineEdit>

#include <functional>

namespace {

using Step = std::function<void(ProgramRig&)>;

// The rows the list's manual view shows from the first sample on, in a window tall enough for 40.
std::vector<ListRow> manualRowsFromFirst(ProgramRig& r) {
    // Takes the view by value, so the new height and the jump to the first value are set on the
    // copy and not on the window's own view.
    ListView view = r.program->ListWindow.view();
    view.setClientHeight(listlayout::FirstRowTop + 40 * listlayout::RowPitch);
    view.firstValue();
    const SampleTables& tables = r.program->MainWindow.sampleTables();
    const SampleStore& store = r.program->MainWindow.sampleStore();
    return view
        .page(tables.lastIndex(), tables.recentSamples(),
              [&store](qint32 index) { return store.read(index); })
        .rows;
}

// Numbers the readings from 1, so a text tells its place: record 0 holds "1 V" and record 29 holds
// "30 V".
void readings(ProgramRig& r, int count) {
    for (int i = 0; i < count; ++i)
        r.reading(QByteArray("DC ") + QByteArray::number(i + 1) + " V");
}

} // namespace

// Qt Test carries table columns as meta-types, and the macro has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Step)

class TestProgram : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by the _data suffix: this one fills the table, then the other runs
    // once for each row.
    void windowsAreLinked_data();
    void windowsAreLinked();
};

void TestProgram::windowsAreLinked_data() {
    QTest::addColumn<Step>("act");
    QTest::addColumn<Step>("check");

    QTest::newRow("graph Reset puts the list back to its first row") << Step([](ProgramRig& r) {
        for (int i = 0; i < 30; ++i)
            r.reading("DC 1.234 V");
        r.program->ListWindow.LastValueClick();
        // Shows that the list had really scrolled; without it, row 0 in the check would prove
        // nothing about Reset.
        QVERIFY(r.program->ListWindow.view().topIndex() > 0);
        r.program->GraphWindow.ResetBtnClick();
    }) << Step([](ProgramRig& r) {
        QCOMPARE(r.program->ListWindow.view().topIndex(), 0);
        // -1 means no samples, as the first sample has index 0.
        QCOMPARE(r.program->MainWindow.sampleTables().lastIndex(), -1);
    });
    QTest::newRow("graph Reset leaves the older records readable in the list")
        << Step([](ProgramRig& r) {
               readings(r, 30);
               r.program->GraphWindow.ResetBtnClick();
               r.reading("DC 0.5 V");
           })
        << Step([](ProgramRig& r) {
               const std::vector<ListRow> rows = manualRowsFromFirst(r);
               // Reset restarts the index but keeps the records: the new reading replaces "1 V" in
               // record 0, and records 1 to 29 still hold "2 V" to "30 V".
               QCOMPARE(rows.size(), std::size_t(30));
               QCOMPARE(rows[0].record.ReadingText, QString("0.5 V"));
               QCOMPARE(rows[29].record.ReadingText, QString("30 V"));
           });
    QTest::newRow("File Load over a longer run lists the file's samples only")
        << Step([](ProgramRig& r) {
               readings(r, 30);
               r.dialogs.chooseFile(r.writeFile("12:00:01      DC   12.34 mV\r\n"
                                                "12:00:02      DC   12.35 mV\r\n"));
               r.program->GraphWindow.FileLoadClick();
           })
        << Step([](ProgramRig& r) {
               const std::vector<ListRow> rows = manualRowsFromFirst(r);
               // Unlike Reset, a load drops the old records: 2 remain, not 2 new ones followed by
               // 28 old.
               QCOMPARE(rows.size(), std::size_t(2));
               QCOMPARE(rows[1].record.ReadingText, QString("12.35 mV"));
               QCOMPARE(r.program->MainWindow.sampleStore().recordCount(), 2);
           });
    QTest::newRow("list Print runs a list job") << Step([](ProgramRig& r) {
        for (int i = 0; i < 3; ++i)
            r.reading("DC 1.234 V");
        r.program->ListWindow.PrintBegin->setText("1");
        r.program->ListWindow.PrintEnd->setText("3");
        r.program->ListWindow.PrintBtnClick();
    }) << Step([](ProgramRig& r) {
        QCOMPARE(r.printer->jobsSubmitted, 1);
        // List and graph jobs go to the same printer, so the title is what tells them apart.
        QVERIFY(r.printer->calls.contains("title " + ListPrinter::JobTitle));
        QVERIFY(!r.program->PrintWindow.isVisible());
    });
    QTest::newRow("graph Print runs a graph job") << Step([](ProgramRig& r) {
        r.reading("DC 1.234 V");
        r.program->GraphWindow.PrintButtonClick();
    }) << Step([](ProgramRig& r) {
        QCOMPARE(r.printer->jobsSubmitted, 1);
        QVERIFY(r.printer->calls.contains("title " + GraphPrinter::JobTitle));
    });
    QTest::newRow("File Load leaves the list manual at row 0") << Step([](ProgramRig& r) {
        r.reading("DC 1.234 V");
        r.dialogs.chooseFile(r.writeFile("12:00:01      DC   12.34 mV\r\n"
                                         "12:00:02      DC   12.35 mV\r\n"));
        r.program->GraphWindow.FileLoadClick();
    }) << Step([](ProgramRig& r) {
        QVERIFY(!r.program->ListWindow.view().autoFollow());
        QCOMPARE(r.program->ListWindow.view().topIndex(), 0);
        // Two lines in the file give last index 1; the live reading taken before is not counted.
        QCOMPARE(r.program->MainWindow.sampleTables().lastIndex(), 1);
        QVERIFY(r.program->MainWindow.StopTrans_M->isChecked());
    });
    QTest::newRow("a reading refreshes the visible displays only") << Step([](ProgramRig& r) {
        r.program->DigitalWindow.show();
        r.reading("DC 1.234 V");
    }) << Step([](ProgramRig& r) {
        QCOMPARE(r.program->DigitalWindow.shown().ShownValue, QString("1.234"));
        // The analog window was not shown, so its text is still empty.
        QCOMPARE(r.program->AnalogWindow.shown().ShownValue, QString());
    });
    QTest::newRow("no digital or analog refresh while a file loads") << Step([](ProgramRig& r) {
        r.program->DigitalWindow.show();
        r.program->AnalogWindow.show();
        r.reading("DC 1.234 V");
        r.dialogs.chooseFile(r.writeFile("12:00:01      DC   12.34 mV\r\n"));
        r.program->GraphWindow.FileLoadClick();
    }) << Step([](ProgramRig& r) {
        QCOMPARE(r.program->DigitalWindow.shown().ShownValue, QString("1.234"));
        QCOMPARE(r.program->AnalogWindow.shown().ShownValue, QString("1.234"));
        // The file's line did arrive here, so the displays kept 1.234 because they were not
        // refreshed, not because nothing was loaded.
        QCOMPARE(r.program->MainWindow.measurement().ValueText, QString("12.34"));
    });
}

void TestProgram::windowsAreLinked() {
    QFETCH(Step, act);
    QFETCH(Step, check);
    ProgramRig rig;
    act(rig);
    // A failed QVERIFY inside a step returns from that step alone, so the body has to ask before
    // it goes on to the check.
    if (QTest::currentTestFailed())
        return;
    check(rig);
}

TORVIK_TEST_MAIN(TestProgram)
#include "test_program.moc"
