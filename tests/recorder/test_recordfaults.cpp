/*
 * Runs the real recorder as a child process against a simulated meter, upsets something around it,
 * and judges it by its messages, exit code, printed lines and data file. Each test gets a fresh
 * temporary folder from init() for the simulator's link, and cleanup() removes it. The tests wait
 * for lines or messages before they disturb anything, and check the exit code only once the
 * process has ended. wholeLines() is the shared check that a data file holds no torn line.
 */
#include "support/RecordProcess.h"

#include "support/TestMain.h"
#include "tools/SimulatorProcess.h"

#include <QRegularExpression>
#include <QTemporaryDir>

// torvik-record where an unattended logger meets trouble: killed, the meter unplugged, the
// reader of its output gone, a full disk, a port that is not there yet.
class TestRecordFaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedItLeavesOnlyWholeLines();
    void theMeterUnpluggedAndBack();
    void aClosedPipeEndsTheRunCleanly();
    void aFullDiskIsSaidOnceAndStandardOutputGoesOn();
    void aPortWaitedFor();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
    QString link_;
};

namespace {

// Matched after a split at LF, so the CR is still there and has to end the line. "12:00:00      DC
// 1.0 V" and its CR fit.
const QRegularExpression DataLine("^\\d\\d:\\d\\d:\\d\\d {3,6}[A-Z]+   \\S+ \\S+\\r$");

// Every line of the file whole: the time, the function, the value, the unit, CR LF.
bool wholeLines(const QByteArray& contents, int* count = nullptr) {
    // A file cut inside its last line fails here. An empty file passes with a count of 0, so
    // callers that need readings check the count too.
    if (!contents.isEmpty() && !contents.endsWith("\r\n"))
        return false;
    QList<QByteArray> lines = contents.split('\n');
    // The contents end in LF, so split() leaves one empty piece after it; for an empty file that
    // piece is the whole list.
    lines.removeLast();
    for (const QByteArray& line : lines) {
        if (!DataLine.match(QString::fromLatin1(line)).hasMatch())
            return false;
    }
    // Left untouched when a line fails, so the count means something only beside a true result.
    if (count)
        *count = int(lines.size());
    return true;
}

} // namespace

void TestRecordFaults::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    link_ = path("meter");
}

void TestRecordFaults::cleanup() {
    dir_.reset();
}

void TestRecordFaults::killedItLeavesOnlyWholeLines() {
    SimulatorProcess meter({"--link", link_});
    QVERIFY2(meter.start(), qPrintable(meter.errorString()));
    const QString data = path("run.dat");
    RecordProcess recorder({"--port", link_, "--sample-time", "0", "--output", data, "--quiet"});
    QVERIFY(recorder.start());
    int lines = 0;
    // The file may be caught in the middle of a write; the check then fails and is tried again
    // until four whole lines are seen.
    QTRY_VERIFY_WITH_TIMEOUT(wholeLines(fileBytes(data), &lines) && lines >= 4, 15000);
    // SIGKILL cannot be caught, so the recorder gets no chance to flush or to finish a line.
    recorder.signal(SIGKILL);
    QVERIFY(recorder.finish());
    QCOMPARE(recorder.process.exitStatus(), QProcess::CrashExit);
    int after = 0;
    QVERIFY2(wholeLines(fileBytes(data), &after), fileBytes(data).constData());
    QVERIFY(after >= lines);
}

// The adapter pulled while recording and put back: polling goes on by itself, the user is told
// once each way, and the data file goes on with every line whole.
void TestRecordFaults::theMeterUnpluggedAndBack() {
    // Held by pointer so that this simulator can be destroyed halfway, before the second one takes
    // the same link.
    auto first = std::make_unique<SimulatorProcess>(QStringList{
        "--script", writeScript(path("first.txt"), {"DC 1.000 V", "DC 1.001 V", "DC 1.002 V"}),
        "--link", link_, "--hangup-after", "3"});
    QVERIFY2(first->start(), qPrintable(first->errorString()));
    const QString data = path("run.dat");
    RecordProcess recorder({"--port", link_, "--sample-time", "0", "--output", data});
    QVERIFY(recorder.start());
    QVERIFY(recorder.waitForLines(3));
    QVERIFY(first->waitForExit(std::chrono::seconds(10)));
    first.reset();
    // The silence has to be reported before a meter returns, or the outage might pass unnoticed
    // and the counts below would not be 1.
    QVERIFY2(recorder.waitForError("the meter went silent"), recorder.err.constData());

    SimulatorProcess second(
        {"--script", writeScript(path("second.txt"), {"AC 230.5 V"}), "--link", link_});
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    QVERIFY2(recorder.waitForError("the meter answers again", 20000), recorder.err.constData());
    // Three lines came from the first simulator, so five means at least two from the second.
    QVERIFY(recorder.waitForLines(5));
    recorder.signal(SIGTERM);
    QVERIFY(recorder.finish());
    QCOMPARE(recorder.exitCode(), 0);

    const QString messages = recorder.errorText();
    QCOMPARE(messages.count("the meter went silent"), 1);
    QCOMPARE(messages.count("the meter answers again"), 1);
    QVERIFY(messages.contains("the port is back and open again"));
    QVERIFY2(messages.contains("went silent 1, came back 1, port reopenings 1"),
             qPrintable(messages));
    int lines = 0;
    QVERIFY(wholeLines(fileBytes(data), &lines));
    QCOMPARE(lines, recorder.outLines().size());
    const QList<QByteArray> printed = recorder.outLines();
    // Index 2 is the last reading before the gap and 3 the first after it, with nothing lost or
    // repeated between them.
    QVERIFY(printed[2].endsWith("DC   1.002 V") && printed[3].endsWith("AC   230.5 V"));
}

void TestRecordFaults::aClosedPipeEndsTheRunCleanly() {
    SimulatorProcess meter({"--link", link_});
    QVERIFY2(meter.start(), qPrintable(meter.errorString()));
    const QString data = path("run.dat");
    // As a user's pipe does: head takes its lines and goes; the exit code is the recorder's.
    RecordProcess pipeline({"-c", "\"$0\" \"$@\" | head -n 2; exit ${PIPESTATUS[0]}",
                            RecordProcess::programPath(), "--port", link_, "--sample-time", "0",
                            "--output", data, "--format", "jsonl"},
                           "bash");
    // No sample count, duration or signal ends this run, only the closed pipe. Death by SIGPIPE
    // would show as 141 (128 + 13) and not 0.
    QVERIFY(pipeline.run());
    QCOMPARE(pipeline.exitCode(), 0);
    QCOMPARE(pipeline.outLines().size(), 2);
    QVERIFY2(pipeline.errorText().contains("readings recorded"), pipeline.err.constData());
    int lines = 0;
    QVERIFY(wholeLines(fileBytes(data), &lines));
    QVERIFY(lines >= 2);
}

void TestRecordFaults::aFullDiskIsSaidOnceAndStandardOutputGoesOn() {
    SimulatorProcess meter({"--link", link_});
    QVERIFY2(meter.start(), qPrintable(meter.errorString()));
    // /dev/full can be opened but fails each write for want of space. It exists already, hence
    // --append.
    RecordProcess recorder({"--port", link_, "--sample-time", "0", "--samples", "4", "--output",
                            "/dev/full", "--append"});
    QVERIFY(recorder.run());
    QCOMPARE(recorder.outLines().size(), 4);
    QCOMPARE(recorder.errorText().count("cannot write /dev/full"), 1);
    QVERIFY(recorder.errorText().contains("/dev/full: 4 readings dropped"));
    // Readings that never reached the file are no success.
    QCOMPARE(recorder.exitCode(), 4);
}

void TestRecordFaults::aPortWaitedFor() {
    // The link does not exist yet: the simulator that makes it starts only after the recorder has
    // said it is waiting.
    RecordProcess recorder({"--port", link_, "--wait-for-port", "--sample-time", "0"});
    QVERIFY(recorder.start());
    QVERIFY2(recorder.waitForError("waiting for COM1 (" + link_ + "): Missing Hardware."),
             recorder.err.constData());
    SimulatorProcess meter({"--link", link_});
    QVERIFY2(meter.start(), qPrintable(meter.errorString()));
    QVERIFY(recorder.waitForError("is open"));
    QVERIFY(recorder.waitForLines(2));
    recorder.signal(SIGINT);
    QVERIFY(recorder.finish());
    QCOMPARE(recorder.exitCode(), 0);
    QCOMPARE(recorder.errorText().count("waiting for"), 1);
}

TORVIK_TEST_MAIN(TestRecordFaults)
#include "test_recordfaults.moc"
