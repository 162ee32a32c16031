/*
 * Runs the main window against a fake port, clock and dialogs and checks what a reading leaves
 * behind in the sample store, the data file and the statistics labels. A reading goes into the
 * sample tables whether or not a data file is open; it reaches the data file only between Start
 * and Pause or End. Answers to questions are queued before the action that asks them, and the
 * recorded questions are compared afterwards. The store is the file DATA.TMP in the rig's folder,
 * created at start-up and removed on closing, so several tests look at that file directly.
 */
#include "support/MainWindowRig.h"

#include "platform/TerminationSignals.h"

#include "support/TestMain.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <csignal>

// The main window as the whole instrument: sample store, data file, statistics.
class TestMainRecording : public QObject {
    Q_OBJECT

private slots:
    void everyReadingIsStored();
    void leftoverStoreIsEmptiedAndRemovedAtExit();
    void secondProgramInTheSameFolderGetsTheRetryQuestion();
    void decliningTheRetryGoesOnWithoutAStore();
    void recordingThroughTheFileMenu();
    void newNameWhileRecordingAsksFirst();
    void dataFileThatCannotBeCreated();
    void closingWhileRecordingAsks();
    void statisticsFollowTheReadings();
    void offsetFieldsAnswerBadInput();
    void sessionEndClosesLikeExit();
};

namespace {

QByteArray fileContents(const QString& path) {
    // An unreadable file gives an empty array. A test that counts line ends in it then gets 0
    // instead of an error.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Settings that make the window open COM1 at start-up, so that readings can arrive over the fake
// port.
const QByteArray PortOne = "[DEFAULT]\nComPort=1\n";

} // namespace

void TestMainRecording::everyReadingIsStored() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    // The last index counts from 0, so -1 stands for no samples and two readings give 1.
    QCOMPARE(w.sampleTables().lastIndex(), -1);
    rig.clock.setTimeOfDay(QTime(12, 34, 56));
    rig.reading("DC 1.234 V");
    rig.reading("DC OL V");
    QCOMPARE(w.sampleTables().lastIndex(), 1);
    const auto first = w.sampleStore().read(0);
    QVERIFY(first);
    QCOMPARE(first->ReadingText, QString("1.234 V"));
    QCOMPARE(first->FunctionCode, QString("DC"));
    QCOMPARE(first->Value, 1.234);
    // Recent samples run from the newest backwards, so [0] is the overload that came second; the
    // graph samples used below run forwards.
    QCOMPARE(w.sampleTables().recentSamples()[0].ReadingText, QString("OL V"));
    // An overload stands at the full scale of its range in the graph.
    QCOMPARE(w.sampleTables().graphSamples()[1].Value, 4.0);
    // Two records of 44 bytes are in the file while the window is still running, so the samples do
    // not wait for the close to be written.
    QCOMPARE(QFileInfo(w.sampleStorePath()).size(), 88);
}

void TestMainRecording::leftoverStoreIsEmptiedAndRemovedAtExit() {
    MainWindowRig rig;
    {
        QFile leftover(rig.dir.filePath("DATA.TMP"));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        // 440 bytes is the length of ten whole records, so the size alone would not give the
        // leftover away as foreign. The block around it closes the file before the window opens
        // the same path.
        leftover.write(QByteArray(440, 'x'));
    }
    TMainWindow& w = rig.start();
    QCOMPARE(QFileInfo(w.sampleStorePath()).size(), 0);
    w.close();
    QVERIFY(!QFileInfo::exists(rig.dir.filePath("DATA.TMP")));
}

void TestMainRecording::secondProgramInTheSameFolderGetsTheRetryQuestion() {
    MainWindowRig first(PortOne);
    TMainWindow& running = first.start();
    first.reading("DC 1.234 V");

    // A second program in the same folder: it asks, and its No leaves the first one's file alone.
    FakeDialogs dialogs;
    // The store is opened in the constructor of the second window, so both answers must be queued
    // first. Ok tries again and fails again, No gives up, which makes two identical questions in
    // all.
    dialogs.answerNext(MessageResult::Ok);
    dialogs.answerNext(MessageResult::No);
    FakeSerialDevice serial;
    // The second window has its own dialogs and port, so its questions and serial traffic do not
    // mix with those of the first; the clock, beeper and help are shared.
    Platform platform{dialogs, first.clock, first.beeper, first.help, serial};
    {
        TMainWindow second(platform, first.dir.path());
        QCOMPARE(dialogs.askedTexts(), QStringList(2, "Can not open Temp File! Try Again?\n" +
                                                          first.dir.filePath("DATA.TMP") +
                                                          " is in use by another program"));
        QCOMPARE(dialogs.asked().first().buttons, MessageButtons::OkNo);
        QVERIFY(!second.sampleStore().isOpen());
    }
    // The second window has been destroyed by now. One record of 44 bytes is still there, so its
    // end neither emptied nor removed a store that it never opened.
    QCOMPARE(QFileInfo(running.sampleStorePath()).size(), 44);
    first.reading("DC 2.000 V");
    QCOMPARE(running.sampleStore().read(1)->ReadingText, QString("2.000 V"));
}

void TestMainRecording::decliningTheRetryGoesOnWithoutAStore() {
    MainWindowRig rig(PortOne);
    // A directory of that name cannot be opened as a file, which makes the store fail without a
    // second program.
    QVERIFY(QDir(rig.dir.path()).mkdir("DATA.TMP")); // a folder in the way
    rig.dialogs.answerNext(MessageResult::No);
    TMainWindow& w = rig.start();
    QVERIFY(!w.sampleStore().isOpen());
    rig.reading("DC 1.234 V");
    // The tables go on counting and the labels go on showing values without a store behind them.
    // The single question at the end shows that a reading does not ask again.
    QCOMPARE(w.sampleTables().lastIndex(), 0);
    QCOMPARE(w.AktWertLabel->text(), QString("1.234"));
    QCOMPARE(w.MinLabel->text(), QString("1.234 V"));
    QCOMPARE(rig.dialogs.asked().size(), 1);
}

void TestMainRecording::recordingThroughTheFileMenu() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    QVERIFY(!w.Start_M->isEnabled() && !w.Pause_M->isEnabled() && !w.End_M->isEnabled());
    const QString path = rig.dir.filePath("run.dat");
    rig.dialogs.chooseFile(path);
    w.Name_M->trigger();
    const FileDialogOptions asked = rig.dialogs.fileRequests().first();
    QCOMPARE(asked.title, QString("Name File"));
    QCOMPARE(asked.filter, QString("Data Files (*.dat)|*.dat|All Files (*.*)|*.*"));
    QCOMPARE(asked.defaultSuffix, QString("dat"));
    QVERIFY(asked.confirmOverwrite);
    QCOMPARE(w.FilePanel->text(), QString("run.dat"));
    // Naming a file makes Start and End available but does not record yet; Pause becomes available
    // only once Start has been chosen.
    QVERIFY(w.Start_M->isEnabled() && w.End_M->isEnabled() && !w.Pause_M->isEnabled());
    QVERIFY(!w.recording());

    rig.reading("DC 1.000 V"); // named, not started: not recorded
    w.Start_M->trigger();
    QVERIFY(w.Start_M->isChecked() && w.Pause_M->isEnabled() && !w.Pause_M->isChecked());
    rig.reading("DC 1.234 V");
    // Pause is a toggle: the first trigger stops the writing and the second resumes it in the same
    // file.
    w.Pause_M->trigger();
    QVERIFY(w.Pause_M->isChecked() && !w.recording());
    rig.reading("DC 2.000 V");
    w.Pause_M->trigger();
    QVERIFY(!w.Pause_M->isChecked() && w.recording());
    rig.reading("TEMP 25.0 ^C");
    // Lines reach the file as they are written, before it is closed.
    const QList<QByteArray> lines = fileContents(path).split('\n');
    // Two lines, each ended by LF, split into three pieces, the last one empty. Of the four
    // readings so far, the one before Start and the one during the pause are missing.
    QCOMPARE(lines.size(), 3);
    // The first eight characters are the time and are checked separately below. The function is
    // set right-aligned in the next eight, six blanks before DC and four before TEMP, and three
    // blanks lead to the reading.
    QCOMPARE(lines[0].mid(8), QByteArray("      DC   1.234 V\r"));
    QCOMPARE(lines[1].mid(8), QByteArray("    TEMP   25.0 `C\r"));
    QVERIFY(QTime::fromString(QString::fromLatin1(lines[0].left(8)), "hh:mm:ss").isValid());

    w.End_M->trigger();
    QVERIFY(!w.Start_M->isEnabled() && !w.Pause_M->isEnabled() && !w.End_M->isEnabled());
    QVERIFY(!w.Start_M->isChecked() && !w.Pause_M->isChecked());
    QCOMPARE(w.FilePanel->text(), QString());
    QVERIFY(!w.dataFileOpen());
    rig.reading("DC 3.000 V");
    // Still two line ends: the 3.000 V reading came after End and left the file as it was.
    QCOMPARE(fileContents(path).count('\n'), 2);
}

void TestMainRecording::newNameWhileRecordingAsksFirst() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    const QString first = rig.startRecording("first.dat");
    rig.reading("DC 1.234 V");

    rig.dialogs.answerNext(MessageResult::No);
    w.Name_MClick();
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"File is Open! - New File?"});
    QVERIFY(w.recording());
    // The one request is the one that named first.dat, so answering No brings up no file dialog.
    QCOMPARE(rig.dialogs.fileRequests().size(), 1);

    rig.dialogs.answerNext(MessageResult::Yes);
    rig.dialogs.chooseFile(rig.dir.filePath("second.dat"));
    w.Name_MClick();
    // Answering Yes closes the old file and opens the new one without starting it, so Start has to
    // be chosen again. The first file keeps its single line.
    QVERIFY(!w.recording());
    QCOMPARE(w.FilePanel->text(), QString("second.dat"));
    QVERIFY(!w.Start_M->isChecked());
    QCOMPARE(fileContents(first).count('\n'), 1);
}

void TestMainRecording::dataFileThatCannotBeCreated() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    rig.dialogs.chooseFile(rig.dir.filePath("no/such/folder/run.dat"));
    w.Name_MClick();
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"File can not open!"});
    QVERIFY(!w.dataFileOpen());
    // The failure leaves the menu as it was before a name was chosen, and the reading that follows
    // is still stored.
    QVERIFY(!w.Start_M->isEnabled() && !w.End_M->isEnabled());
    QCOMPARE(w.FilePanel->text(), QString());
    rig.reading("DC 1.234 V");
    QCOMPARE(w.sampleTables().lastIndex(), 0);
}

void TestMainRecording::closingWhileRecordingAsks() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    const QString path = rig.startRecording();
    rig.reading("DC 1.234 V");

    rig.dialogs.answerNext(MessageResult::No);
    // close() returns false when the question is answered No; the window stays and the next
    // reading is still added to the file.
    QVERIFY(!w.close());
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"Write in File! - Quit ?"});
    QCOMPARE(rig.dialogs.asked().first().icon, MessageIcon::Warning);
    rig.reading("DC 2.000 V");
    QCOMPARE(fileContents(path).count('\n'), 2);

    rig.dialogs.answerNext(MessageResult::Yes);
    QVERIFY(w.close());
    QVERIFY(!w.dataFileOpen());
    QCOMPARE(fileContents(path).count('\n'), 2);
    QVERIFY(!QFileInfo::exists(rig.dir.filePath("DATA.TMP")));

    // A file that is open but paused closes without a question.
    MainWindowRig paused(PortOne);
    TMainWindow& p = paused.start();
    paused.dialogs.chooseFile(paused.dir.filePath("p.dat"));
    // The file is only named here and Start is never triggered, so recording is off when the
    // window closes.
    p.Name_MClick();
    QVERIFY(p.close());
    QVERIFY(paused.dialogs.asked().isEmpty());
}

void TestMainRecording::statisticsFollowTheReadings() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    rig.reading("DC 1.000 V");
    rig.reading("DC 2.000 V");
    rig.reading("DC 3.000 V");
    QCOMPARE(w.MinLabel->text(), QString("1.000 V"));
    QCOMPARE(w.MaxLabel->text(), QString("3.000 V"));
    // (1 + 2 + 3) / 3 = 2. The difference is the last reading less the offset, 3.000 - 0, and with
    // an offset of 0 there is nothing to take a percentage of, hence the dashes.
    QCOMPARE(w.AveLabel->text(), QString("2.000 V"));
    QCOMPARE(w.RelDeltaLabel->text(), QString("3.000 V"));
    QCOMPARE(w.RelProLabel->text(), QString("---"));

    w.ResetMin->click();
    // The minimum restarts from the reading on display, 3.000 V, whereas the average falls to a
    // plain 0 until another reading arrives.
    QCOMPARE(w.MinLabel->text(), QString("3.000 V"));
    w.ResetAve_M->trigger();
    QCOMPARE(w.AveLabel->text(), QString("0"));

    // The offset is a number and a unit prefix, here 10 mV. A reading of 12.00 mV is 2.000 mV
    // above it, and 2 / 10 gives 20.0 %.
    w.OffsetValue->setText("10");
    w.OffsetEinheit->setText("m");
    rig.reading("DC 12.00 mV");
    QCOMPARE(w.RelDeltaLabel->text(), QString("2.000 mV"));
    QCOMPARE(w.RelProLabel->text(), QString("20.0 %"));

    // A new function restarts; a temperature in Fahrenheit shows its pictures.
    rig.dialogs.onNextDialog([](QDialog& d) {
        static_cast<TTempWindow&>(d).TempFarad->setChecked(true);
        return int(QDialog::Accepted);
    });
    w.Temp_MClick();
    rig.reading("TEMP 25.0 ^C");
    // 25.0 degrees Celsius is 25 * 9 / 5 + 32 = 77 Fahrenheit. The text carries no unit because
    // pictures beside the labels show it, and the backquote that stands for a degree sign in the
    // texts must not appear.
    QCOMPARE(w.MinLabel->text(), QString("77.00"));
    for (const QLabel* pictured : {w.MaxLabel, w.AveLabel, w.RelDeltaLabel})
        QVERIFY2(!pictured->text().contains(QLatin1Char('`')), qPrintable(pictured->text()));
    QVERIFY(!w.Image7->isHidden() && w.Image8->isHidden());
    QVERIFY(!w.Image9->isHidden() && !w.Image12->isHidden() && !w.Image6->isHidden());
}

void TestMainRecording::offsetFieldsAnswerBadInput() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    // A lone minus sign may be the start of a negative number, so it is accepted while typing.
    // Text that cannot become a number is answered with a message and set back to 0.
    w.OffsetValue->setText("-");
    QVERIFY(rig.dialogs.asked().isEmpty());
    w.OffsetValue->setText("abc");
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"Wrong Value !"});
    QCOMPARE(w.OffsetValue->text(), QString("0"));

    rig.dialogs.clear();
    w.OffsetEinheit->setText("x");
    QCOMPARE(rig.dialogs.askedTexts(), QStringList{"Only u, m, k, M, _ allow"});
    QCOMPARE(w.OffsetEinheit->text(), QString());

    rig.reading("DC 12.34 mV");
    // The button takes over the last reading with its prefix. The same reading again then differs
    // by nothing, which is shown in the plain unit V and not in mV.
    w.OffsetAuto->click();
    QCOMPARE(w.OffsetEinheit->text(), QString("m"));
    QCOMPARE(w.OffsetValue->text(), QString("12.34"));
    rig.reading("DC 12.34 mV");
    QCOMPARE(w.RelDeltaLabel->text(), QString("0.000 V"));
    QCOMPARE(w.RelProLabel->text(), QString("0.0 %"));
}

void TestMainRecording::sessionEndClosesLikeExit() {
    MainWindowRig rig(PortOne);
    TMainWindow& w = rig.start();
    const QString path = rig.startRecording();
    rig.reading("DC 1.234 V");

    // The handler has to exist and be connected before the signal is raised, since SIGTERM
    // otherwise ends the test process by its default action.
    TerminationSignals termination;
    connect(&termination, &TerminationSignals::terminationRequested, &w,
            &TMainWindow::closeForSessionEnd);
    QSignalSpy closed(&w, &TMainWindow::closed);
    ::raise(SIGTERM);
    // The request may reach the window only through the event loop, so this waits for the close
    // instead of checking at once.
    QTRY_COMPARE(closed.count(), 1);
    QVERIFY(rig.dialogs.asked().isEmpty()); // nobody is there to answer
    QVERIFY(!w.dataFileOpen());
    QCOMPARE(fileContents(path).count('\n'), 1);
    QVERIFY(!QFileInfo::exists(rig.dir.filePath("DATA.TMP")));
    QVERIFY(!w.serComm().Opened());
}

TORVIK_TEST_MAIN(TestMainRecording)
#include "test_mainrecording.moc"
