/*
 * Runs the load command against fake dialogs and real files, then checks the sample store, the
 * recording, the graph and the note window. Most tests queue a file choice, call run() and look at
 * what is left. Whatever the outcome, the loading flag must be off and the note hidden afterwards.
 * Two helper event filters delay the note's first expose and count its paints.
 */
#include "support/FileLoadRig.h"
#include "support/TestMain.h"

#include <QAction>
#include <QLabel>
#include <QTime>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

// File Load through the whole program: main window, graph window and the load note.
class TestFileLoad : public QObject {
    Q_OBJECT

private slots:
    void cancellingChangesNothing();
    void recordedFileReplaysWithTransmissionOffAndRecordingPaused();
    void unreadableFileIsReported();
    void failedReadIsReported();
    void fileOfEmptyLinesLeavesNoSample();
    void graphShowsTheFileFromItsFirstSample();
    void otherErrorsEndTheLoadToo();
    void noteIsPaintedBeforeTheFileIsRead();
};

namespace {

// A window manager that maps a new window some time after it is shown: the window's first
// exposes are held back for a while.
class SlowWindowManager : public QObject {
public:
    explicit SlowWindowManager(QWidget& window) : window_(window) {
        // Asking for the id creates the native window, so windowHandle() is not null and the
        // filter is in place before the first show.
        window.winId();
        window.windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Once mapped, exposes pass through untouched; other kinds of event are never held back.
        if (event->type() != QEvent::Expose || mapped_)
            return false;
        // Several exposes may arrive while waiting, but just the first starts the timer.
        if (!mapping_) {
            mapping_ = true;
            QTimer::singleShot(20, this, [this] {
                // Set before the event is sent, because that event comes back through this filter
                // and would otherwise be swallowed too.
                mapped_ = true;
                QExposeEvent expose(QRegion(window_.rect()));
                QCoreApplication::sendEvent(window_.windowHandle(), &expose);
            });
        }
        return true;
    }

private:
    // Must outlive this object; the test declares the manager after the rig, so it goes first.
    QWidget& window_;
    bool mapping_ = false;
    bool mapped_ = false;
};

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Counting must not consume the event, or the widget would never paint.
        return false;
    }
};

struct Rig : FileLoadRig {
    QStringList listCalls;

    Rig() {
        // The list hooks are replaced by recorders, so a test can see which were called and in
        // what order.
        load->listToFirstManual = [this] { listCalls << "manual"; };
        load->listRestart = [this] { listCalls << "restart"; };
    }
};

} // namespace

void TestFileLoad::cancellingChangesNothing() {
    Rig rig;
    rig.reading("DC 1.234 V");
    // No file was queued, so the file dialog returns as cancelled.
    rig.load->run();
    QCOMPARE(rig.dialogs.fileRequests().size(), 1);
    QCOMPARE(rig.dialogs.fileRequests().first().defaultSuffix, QString("dat"));
    QVERIFY(rig.window->StartTrans_M->isChecked());
    QCOMPARE(rig.window->sampleTables().lastIndex(), 0);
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
    // "manual" comes before the file is read and "restart" after it; a file that cannot be opened
    // gives "manual" alone.
    QCOMPARE(rig.listCalls, (QStringList{"manual", "restart"}));
    QCOMPARE(rig.graph->FileNameLabel->text(), QString("in.dat"));

    // Index 1 means two samples: the live one was dropped and the empty line between the records
    // made none.
    QCOMPARE(w.sampleTables().lastIndex(), 1);
    // Values are kept in base units: 12.34 mV becomes 0.01234, and 1.234 kOhm becomes 1234 below.
    QCOMPARE(w.sampleStore().read(0)->Value, 0.01234);
    QCOMPARE(w.sampleStore().read(1)->TimeText, QString("12:00:02"));
    QCOMPARE(w.measurement().Value, 1234.0);
    QCOMPARE(w.FunkLabel->text(), QString("RES"));
    // Paused first: the replayed lines did not go into the open recording.
    w.End_MClick();
    QFile file(recorded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The one line is the live reading; each replayed record would have added another.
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
    QCOMPARE(rig.listCalls, QStringList{"manual"});
}

void TestFileLoad::failedReadIsReported() {
    Rig rig;
    rig.dialogs.chooseFile("/proc/self/mem"); // opens, but its first read fails with EIO
    rig.load->run();
    // A read error gives the same message as a failed open, with the same tidying up.
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"File can not open!"});
    QVERIFY(!rig.window->loadingFile());
    QVERIFY(!rig.note.isVisible());
}

void TestFileLoad::fileOfEmptyLinesLeavesNoSample() {
    Rig rig;
    rig.reading("DC 1.234 V");
    rig.dialogs.chooseFile(rig.writeFile("\r\n\r\n\n"));
    rig.load->run();
    // The earlier live sample is gone as well: -1 means an empty table, and that is no error.
    QCOMPARE(rig.window->sampleTables().lastIndex(), -1);
    QVERIFY(rig.dialogs.asked().isEmpty());
}

void TestFileLoad::graphShowsTheFileFromItsFirstSample() {
    Rig rig;
    rig.wireGraph();
    TGraphWindow& g = *rig.graph;
    g.show();
    for (int i = 0; i < 3; ++i)
        rig.reading("DC 1.234 V"); // followed and drawn live
    QByteArray text;
    // One sample a second from 12:00:00 to 12:16:39, with values cycling through 0, 1, 2 and 3 V.
    for (int i = 0; i < 1000; ++i)
        text += QTime(12, 0).addSecs(i).toString("hh:mm:ss").toLatin1() + "      DC   " +
                QByteArray::number(i % 4) + ".000 V\r\n";
    rig.dialogs.chooseFile(rig.writeFile(text));
    rig.load->run();

    QCOMPARE(g.PosLabel->text(), QString("1"));
    // The value shown is that of the last sample, 999 % 4 = 3, although the view stands at the
    // first.
    QCOMPARE(g.AktValue_Label->text(), QString("3.000 V"));
    QCOMPARE(g.AutoHorLed->fill(), QColor(255, 0, 0));
    QCOMPARE(g.view().higherBound(), qint16(4)); // widened by the file's 4 V range
    QCOMPARE(g.view().vertSpan(), qint16(4));
    QCOMPARE(g.lastTraceCount(), 100); // samples 0 to 99, from the store
    QCOMPARE(g.viewSamples()[0].TimeText, QString("12:00:00"));
    QCOMPARE(g.viewSamples()[99].TimeText, QString("12:01:39"));
    QVERIFY(rig.dialogs.asked().isEmpty());

    g.AutoHorBtnClick();
    // Positions count from 1 and the view holds 100 samples, so the last view starts at 1000 - 100
    // + 1 = 901. That is index 900, 900 seconds or 15 minutes after noon.
    QCOMPARE(g.PosLabel->text(), QString("901"));
    QCOMPARE(g.viewSamples()[0].TimeText, QString("12:15:00"));
    QCOMPARE(g.viewSamples()[99].TimeText, QString("12:16:39"));

    // A file without samples: an empty picture from the first position.
    rig.dialogs.chooseFile(rig.writeFile("\r\n\r\n"));
    rig.load->run();
    QCOMPARE(g.PosLabel->text(), QString("1"));
    QCOMPARE(g.FileNameLabel->text(), QString("in.dat"));
    // Looks at what is really painted: a single pure red pixel fails the test.
    const QImage picture = g.PaintBox->grab().toImage();
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            QVERIFY(picture.pixelColor(x, y) != QColor(255, 0, 0));
}

void TestFileLoad::otherErrorsEndTheLoadToo() {
    Rig rig;
    // The graph callback throws something other than a file error, so run() must let it through
    // and still clear the flag and the note while the exception unwinds.
    rig.wireGraph([] { throw std::runtime_error("not an input or output error"); });
    rig.dialogs.chooseFile(rig.writeFile("12:00:01      DC   1.234 V\r\n"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, rig.load->run());
    QVERIFY(!rig.window->loadingFile());
    QVERIFY(!rig.note.isVisible());
    QVERIFY(rig.dialogs.asked().isEmpty()); // left to the application's error box
}

// The first read of a pipe may block for long, and nothing is painted meanwhile.
void TestFileLoad::noteIsPaintedBeforeTheFileIsRead() {
    Rig rig;
    SlowWindowManager manager(rig.note);
    PaintCounter notePaints(rig.note);
    // Stays -1 if the hook is never called, so the check for more than 0 catches that as well as a
    // note not yet painted.
    int paintsBeforeReading = -1;
    rig.load->listToFirstManual = [&] { paintsBeforeReading = notePaints.paints; };
    rig.dialogs.chooseFile(rig.writeFile("12:00:01      DC   1.234 V\r\n"));
    rig.load->run();
    QVERIFY(paintsBeforeReading > 0);
    QVERIFY(!rig.note.isVisible());
    QCOMPARE(rig.window->sampleTables().lastIndex(), 0);
}

TORVIK_TEST_MAIN(TestFileLoad)
#include "test_fileload.moc"
