/*
 * Drives the CSV export of the main window and reads the written file back as raw bytes. A test
 * feeds meter readings through the rig, tells the fake dialogs which file to pick and only then
 * calls ExportCsv_MClick, because the file question is answered from what was set up beforehand.
 * The rows come from the samples counted since the run began, so restarting the count decides what
 * the file holds. The fake dialogs also record requests, messages and progress, which shows what
 * the user would have seen. Each test has its own rig and folder, so none depends on another.
 */
#include "support/MainWindowRig.h"

#include "support/TestMain.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QByteArray fileContents(const QString& path) {
    // A file that cannot be opened gives an empty array, so a missing file and an empty one look
    // alike to the caller.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QByteArray> rowsOf(const QString& path) {
    // Splitting at LF leaves the CR on each row, which is why the expected endings below contain
    // \r. A header and four rows, each closed by CR LF, split into six pieces, and dropping the
    // first and last leaves the four. The file must hold at least one LF, or nothing is left for
    // the second removal.
    QList<QByteArray> rows = fileContents(path).split('\n');
    rows.removeFirst(); // header
    rows.removeLast();  // after the last CR LF
    return rows;
}

} // namespace

// File > Export CSV ... on the main window: the store of the run as a spreadsheet file.
class TestMainExport : public QObject {
    Q_OBJECT

private slots:
    void sitsAfterTheRecordingItems();
    void exportsTheRunDatedFromItsFirstSample();
    void countRestartedByTheGraphStartsANewRun();
    void cancelledDialogWritesNothing();
    void failureNamesTheFile();
    void refusesTheFilesTheProgramWrites();
};

void TestMainExport::sitsAfterTheRecordingItems() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    QStringList items;
    for (QAction* a : w.menuBar()->actions().first()->menu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Only the first eight entries are compared, so items further down the menu may change without
    // breaking this test.
    QCOMPARE(items.mid(0, 8), (QStringList{"&Name", "&Start", "&Pause", "&End", "-",
                                           "Export &CSV ...", "-", "&Printer Setup ..."}));
    QVERIFY(w.ExportCsv_M->isEnabled());
}

void TestMainExport::exportsTheRunDatedFromItsFirstSample() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    rig.clock.setToday(QDate(2026, 10, 24));
    // Three seconds before midnight: the rig's clock moves on with the readings, so the first is
    // still dated the 24th and the fourth falls on the 25th. The seconds are checked only to their
    // tens digit, as the exact moment depends on the polling.
    rig.clock.setTimeOfDay(QTime(23, 59, 57));
    TMainWindow& w = rig.start();
    rig.reading("DC 1.234 V");
    rig.reading("TEMP 22.8 ^C");
    rig.reading("DC OL V");
    rig.reading("RES 1.205 kohm"); // after midnight
    const QString path = rig.dir.filePath("run.csv");
    rig.dialogs.chooseFile(path);
    w.ExportCsv_MClick();

    const FileDialogOptions asked = rig.dialogs.fileRequests().last();
    QCOMPARE(asked.filter, QString("CSV Files (*.csv)|*.csv"));
    QCOMPARE(asked.defaultSuffix, QString("csv"));
    QVERIFY(asked.confirmOverwrite);
    QVERIFY(rig.dialogs.askedTexts().isEmpty());
    QCOMPARE(rig.dialogs.progressLogs().size(), std::size_t(1));
    QCOMPARE(rig.dialogs.progressLogs().front().total, qint64(4));
    QVERIFY(rig.dialogs.progressLogs().front().finished);

    const QList<QByteArray> rows = rowsOf(path);
    QCOMPARE(rows.size(), 4);
    QVERIFY2(rows[0].startsWith("1,2026-10-24 23:59:5"), rows[0]);
    QVERIFY2(rows[0].endsWith(",1.234,V,1.234 V,DC\r"), rows[0]);
    // The degree sign is expected as the two UTF-8 bytes C2 B0. The literal is split before the C
    // because a hex escape takes in every hex digit that follows it.
    QVERIFY2(rows[1].endsWith(",22.8,\xC2\xB0"
                              "C,22.8 \xC2\xB0"
                              "C,TEMP\r"),
             rows[1]);
    // An overload has no number, so its value field stays empty while the unit and the text OL are
    // still written.
    QVERIFY2(rows[2].endsWith(",,V,OL,DC\r"), rows[2]);
    QVERIFY2(rows[3].startsWith("4,2026-10-25 00:00:0"), rows[3]);
    // The value column is in the base unit, 1.205 kOhm giving 1205 Ohm, while the text column
    // keeps the prefix.
    QVERIFY2(rows[3].endsWith(",1205,Ohm,1.205 kOhm,RES\r"), rows[3]);
}

void TestMainExport::countRestartedByTheGraphStartsANewRun() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.reading("DC 1.000 V");
    rig.clock.setToday(QDate(2026, 12, 1));
    w.sampleTables().restartCount(); // as the graph's Reset does
    rig.reading("DC 2.000 V");
    const QString path = rig.dir.filePath("new.csv");
    rig.dialogs.chooseFile(path);
    w.ExportCsv_MClick();
    const QList<QByteArray> rows = rowsOf(path);
    // The 1.000 V sample was taken before the restart and is left out; numbering begins again at 1
    // with the new date.
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows[0].startsWith("1,2026-12-01 12:00:0"), rows[0]);
    QVERIFY2(rows[0].endsWith(",2,V,2.000 V,DC\r"), rows[0]);
}

void TestMainExport::cancelledDialogWritesNothing() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.reading("DC 1.000 V");
    w.ExportCsv_MClick(); // no file chosen
    QCOMPARE(rig.dialogs.fileRequests().size(), 1);
    QVERIFY(rig.dialogs.progressLogs().empty());
    QVERIFY(rig.dialogs.askedTexts().isEmpty());
}

void TestMainExport::failureNamesTheFile() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    rig.reading("DC 1.000 V");
    // The folder "gone" does not exist, so the file cannot be created. Only the start of the
    // message is compared, since the reason follows it.
    const QString path = rig.dir.filePath("gone/run.csv");
    rig.dialogs.chooseFile(path);
    w.ExportCsv_MClick();
    QCOMPARE(rig.dialogs.asked().size(), 1);
    QVERIFY2(rig.dialogs.asked().first().text.startsWith("Cannot export to " + path + ": "),
             qPrintable(rig.dialogs.asked().first().text));
    QCOMPARE(rig.dialogs.asked().first().icon, MessageIcon::Error);
    // The program goes on storing.
    rig.reading("DC 2.000 V");
    QCOMPARE(w.sampleTables().lastIndex(), 1);
}

void TestMainExport::refusesTheFilesTheProgramWrites() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    const QString dataFile = rig.startRecording();
    rig.reading("DC 1.000 V");
    for (const QString& own : {dataFile, w.sampleStorePath()}) {
        // Clearing drops the message of the previous pass, so the list compared below holds just
        // the one for this file.
        rig.dialogs.clear();
        rig.dialogs.chooseFile(own);
        w.ExportCsv_MClick();
        QCOMPARE(rig.dialogs.askedTexts(),
                 QStringList{"Cannot export to " + own + ": the program is writing that file."});
    }
    rig.reading("DC 2.000 V");
    QCOMPARE(w.sampleTables().lastIndex(), 1);
    QVERIFY(fileContents(dataFile).contains("2.000"));
}

TORVIK_TEST_MAIN(TestMainExport)
#include "test_mainexport.moc"
