/*
 * Drives a file load from the choice in the dialog to the replayed samples, using the main window,
 * the graph window and scripted dialogs. A test may feed live readings first, then queues a file
 * with chooseFile, or queues none for a cancelled dialog, and calls run(). The file has to be
 * queued before run(), because the replay is over when run() returns and the results are checked
 * at once. The two list hooks append to one shared list, which shows both whether and in what
 * order they were called.
 */
#include "graph/FileLoad.h"
#include "graph/Graph.h"
#include "graph/Load.h"
#include "support/MainWindowRig.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLabel>

// File Load through the whole program: main window, graph window and the load note.
class TestFileLoad : public QObject {
    Q_OBJECT

private slots:
    void cancellingChangesNothing();
    void recordedFileReplaysWithTransmissionOffAndRecordingPaused();
    void unreadableFileIsReported();
    void fileOfEmptyLinesLeavesNoSample();
};

namespace {

struct Rig : MainWindowRig {
    std::unique_ptr<TGraphWindow> graph;
    TLoadWindow note;
    // Declared after the graph and the note it is built on, so it is destroyed before them; the
    // main window belongs to the base and outlives all three.
    std::unique_ptr<FileLoad> load;
    QStringList listCalls;

    Rig() : MainWindowRig("[DEFAULT]\nComPort=1\n") {
        TMainWindow& w = start();
        GraphSources sources{w.measurement(), w.sampleTables(), w.sampleStore(), dialogs};
        sources.loadingFile = [&w] { return w.loadingFile(); };
        graph = std::make_unique<TGraphWindow>(sources);
        load = std::make_unique<FileLoad>(w, *graph, note, dialogs);
        load->listToFirstManual = [this] { listCalls << "manual"; };
        load->listRestart = [this] { listCalls << "restart"; };
    }

    QString writeFile(const QByteArray& text) {
        QFile f(dir.filePath("in.dat"));
        // Opened without the Text flag, so line ends reach the disk exactly as given. The file is
        // flushed and closed when f goes out of scope, before the caller can load it.
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
};

} // namespace

void TestFileLoad::cancellingChangesNothing() {
    Rig rig;
    rig.reading("DC 1.234 V");
    rig.load->run();
    QCOMPARE(rig.dialogs.fileRequests().size(), 1);
    QCOMPARE(rig.dialogs.fileRequests().first().defaultSuffix, QString("dat"));
    QVERIFY(rig.window->StartTrans_M->isChecked());
    QCOMPARE(rig.window->sampleTables().lastIndex(), 0);
    // Not even the first hook runs before a file has been chosen.
    QVERIFY(rig.listCalls.isEmpty());
    QVERIFY(!rig.note.isVisible());
}

void TestFileLoad::recordedFileReplaysWithTransmissionOffAndRecordingPaused() {
    Rig rig;
    TMainWindow& w = *rig.window;
    const QString recorded = rig.startRecording("rec.dat");
    rig.reading("DC 12.34 mV");
    rig.dialogs.chooseFile(rig.writeFile("12:00:01      DC   12.34 mV\r\n\r\n"
                                         "12:00:02     RES   1.234 kOhm\r\n"));
    rig.load->run();

    QVERIFY(w.StopTrans_M->isChecked());
    QVERIFY(!w.TimerSample->isActive());
    QVERIFY(!w.recording());
    QVERIFY(w.Pause_M->isChecked());
    QVERIFY(!w.loadingFile());
    QVERIFY(!rig.note.isVisible());
    QCOMPARE(rig.listCalls, (QStringList{"manual", "restart"}));
    QCOMPARE(rig.graph->FileNameLabel->text(), QString("in.dat"));

    // The replay starts again at index 0: the live reading is gone, the empty line between the two
    // others gives no sample, and the last index is therefore 1.
    QCOMPARE(w.sampleTables().lastIndex(), 1);
    // Stored values are in the base unit: 12.34 mV becomes 0.01234, and 1.234 kOhm below becomes
    // 1234.
    QCOMPARE(w.sampleStore().read(0)->Value, 0.01234);
    QCOMPARE(w.sampleStore().read(1)->TimeText, QString("12:00:02"));
    QCOMPARE(w.measurement().Value, 1234.0);
    QCOMPARE(w.FunkLabel->text(), QString("RES"));
    // Paused first: the replayed lines did not go into the open recording.
    w.End_MClick();
    QFile file(recorded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count('\n'), 1);
}

void TestFileLoad::unreadableFileIsReported() {
    Rig rig;
    rig.dialogs.chooseFile(rig.dir.filePath("gone.dat"));
    rig.load->run();
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"File can not open!"});
    QCOMPARE(rig.dialogs.asked().first().icon, MessageIcon::Error);
    QVERIFY(!rig.window->loadingFile());
    QVERIFY(!rig.note.isVisible());
    // The file is opened after the first hook has run, so a failure leaves out only the restart.
    QCOMPARE(rig.listCalls, QStringList{"manual"});
}

void TestFileLoad::fileOfEmptyLinesLeavesNoSample() {
    Rig rig;
    rig.reading("DC 1.234 V");
    rig.dialogs.chooseFile(rig.writeFile("\r\n\r\n\n"));
    rig.load->run();
    // The earlier reading is cleared although nothing replaces it, and -1 means no samples. Both
    // CRLF and bare LF count as empty lines here.
    QCOMPARE(rig.window->sampleTables().lastIndex(), -1);
    QVERIFY(rig.dialogs.asked().isEmpty());
}

TORVIK_TEST_MAIN(TestFileLoad)
#include "test_fileload.moc"
