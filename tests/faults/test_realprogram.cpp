#include "core/SampleRecord.h"
#include "tests/faults/LiveRun.h"

#include "support/TestMain.h"

#include <signal.h>

// The TORVIK that ships, started as a user starts it, over the meter simulator: killed while it
// records, and sent the signals of a closed terminal and of Ctrl+C, ignored at start or not.
class TestRealProgram : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedWhileRecordingKeepsEveryAnsweredReply();
    void signalsIgnoredAtStartStayIgnored_data();
    void signalsIgnoredAtStartStayIgnored();

private:
    // With `recordTo`, a user names that file with File > Name and chooses File > Start.
    void startTorvik(const QString& recordTo = QString(), int ignored = 0);
    // Its messages and the driver's so far.
    QString torvikLog();

    std::unique_ptr<LiveRun> run_;
    std::unique_ptr<QProcess> torvik_;
    QByteArray torvikLog_;
};

namespace {

QStringList linesOf(const QByteArray& contents) {
    QStringList lines;
    for (const QByteArray& line : contents.split('\n'))
        if (!line.isEmpty())
            lines << QString::fromLatin1(line);
    return lines;
}

QList<SampleRecord> recordsOf(const QByteArray& store) {
    QList<SampleRecord> records;
    for (qsizetype at = 0; at + SampleRecord::Size <= store.size(); at += SampleRecord::Size) {
        SampleRecord::Bytes bytes{};
        std::copy_n(store.constData() + at, bytes.size(), bytes.begin());
        records << SampleRecord::decode(bytes);
    }
    return records;
}

} // namespace

void TestRealProgram::init() {
    torvik_.reset();
    torvikLog_.clear();
    run_ = std::make_unique<LiveRun>();
    QVERIFY(run_->prepare());
    QVERIFY(run_->startSimulator());
}

// A failed check leaves no program behind for the next case.
void TestRealProgram::cleanup() {
    for (QProcess* process : {torvik_.get(), run_->simulator.get()}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

void TestRealProgram::startTorvik(const QString& recordTo, int ignored) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.remove("QT_QPA_PLATFORMTHEME"); // the program's own file dialog, not a portal's
    if (!recordTo.isEmpty()) {
        environment.insert("QT_PLUGIN_PATH",
                           QCoreApplication::applicationDirPath() + "/../plugins");
        environment.insert("QT_QPA_GENERIC_PLUGINS", "torvikdriver:" + recordTo);
    }
    torvik_ = std::make_unique<QProcess>();
    torvik_->setProcessEnvironment(environment);
    torvik_->setProcessChannelMode(QProcess::MergedChannels);
    // Set either way: a test run started in the background would hand its own ignored SIGINT on.
    torvik_->setChildProcessModifier([ignored] {
        for (int sig : {SIGHUP, SIGINT})
            ::signal(sig, sig == ignored ? SIG_IGN : SIG_DFL);
    });
    torvik_->start(run_->file("TORVIK"), {});
    QVERIFY(torvik_->waitForStarted(10000));
    // Before the program takes the signals over, any of them would end it as it ends any program.
    QTRY_VERIFY_WITH_TIMEOUT(signalIn(torvik_->processId(), "SigCgt:", SIGTERM), 10000);
}

QString TestRealProgram::torvikLog() {
    torvikLog_ += torvik_->readAll();
    return QString::fromLocal8Bit(torvikLog_);
}

// Every reply the simulator sent before the kill is a whole record of DATA.TMP, and from the
// first recorded one on a whole line of the data file, except the one on its way at the kill. The
// store is written before the line, so it may hold that one sample more.
void TestRealProgram::killedWhileRecordingKeepsEveryAnsweredReply() {
    const QString data = run_->file("run.dat");
    startTorvik(data);
    QTRY_VERIFY2_WITH_TIMEOUT(torvikLog().contains("torvikdriver: recording to"),
                              qPrintable(torvikLog()), 20000);
    // Killed just after a line arrives, and after a few seconds, so that the data file has been
    // forced to disk at least once.
    QTRY_VERIFY_WITH_TIMEOUT(fileContents(data).count('\n') >= 4, 20000);
    const qsizetype before = fileContents(data).count('\n');
    QTRY_VERIFY_WITH_TIMEOUT(fileContents(data).count('\n') > before, 5000);
    ::kill(pid_t(torvik_->processId()), SIGKILL);
    QVERIFY(torvik_->waitForFinished(10000));
    QCOMPARE(torvik_->exitStatus(), QProcess::CrashExit);
    // Nothing asks the simulator any more: once it has ended, its log holds every reply sent.
    const QStringList replies = run_->stopSimulator();

    const QByteArray store = fileContents(run_->file("DATA.TMP"));
    QCOMPARE(store.size() % SampleRecord::Size, 0);
    const QList<SampleRecord> records = recordsOf(store);
    QVERIFY2(records.size() == replies.size() || records.size() == replies.size() - 1,
             qPrintable(QString("%1 records, %2 replies").arg(records.size()).arg(replies.size())));
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(records[i].ReadingText, replies[i] + " V");
        QCOMPARE(records[i].FunctionCode, QString("DC"));
    }

    // Replies that came before File > Start are in the store only.
    const QByteArray recorded = fileContents(data);
    const QStringList values = recordedValues(recorded);
    const qsizetype first = replies.indexOf(values.value(0));
    QVERIFY2(first >= 0, qPrintable(values.join(", ")));
    QCOMPARE(values, replies.mid(first, values.size()));
    QVERIFY2(records.size() - first == values.size() || records.size() - first == values.size() + 1,
             qPrintable(QString("%1 records, %2 lines from reply %3")
                            .arg(records.size())
                            .arg(values.size())
                            .arg(first)));
    const QStringList lines = linesOf(recorded);
    for (qsizetype i = 0; i < lines.size(); ++i)
        QCOMPARE(records[first + i].TimeText, lines[i].left(8));
}

void TestRealProgram::signalsIgnoredAtStartStayIgnored_data() {
    QTest::addColumn<int>("sig");
    QTest::addColumn<bool>("ignored");
    QTest::newRow("nohup: the hang-up is ignored") << int(SIGHUP) << true;
    QTest::newRow("background job: Ctrl+C is ignored") << int(SIGINT) << true;
    QTest::newRow("a closed terminal closes it") << int(SIGHUP) << false;
    QTest::newRow("Ctrl+C closes it") << int(SIGINT) << false;
}

// An ignored signal leaves the program polling the meter, and the session's end still closes it
// as Exit does (DATA.TMP deleted); a signal that was not ignored closes it the same way.
void TestRealProgram::signalsIgnoredAtStartStayIgnored() {
    QFETCH(int, sig);
    QFETCH(bool, ignored);
    startTorvik(QString(), ignored ? sig : 0);
    const qint64 pid = torvik_->processId();
    // The program takes the signals over one after the other.
    if (!ignored)
        QTRY_VERIFY_WITH_TIMEOUT(signalIn(pid, "SigCgt:", sig), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(run_->answered().size() >= 1, 20000);
    QVERIFY(QFileInfo::exists(run_->file("DATA.TMP")));

    ::kill(pid_t(pid), sig);
    if (ignored) {
        // Two more replies asked for after the signal: the event loop has long passed the point
        // where a caught signal would have closed the window.
        const qsizetype replies = run_->answered().size();
        QTRY_VERIFY_WITH_TIMEOUT(run_->answered().size() >= replies + 2 ||
                                     torvik_->state() == QProcess::NotRunning,
                                 20000);
        QCOMPARE(torvik_->state(), QProcess::Running);
        QVERIFY(signalIn(pid, "SigIgn:", sig));
        QVERIFY(!signalIn(pid, "SigCgt:", sig));
        torvik_->terminate();
    }
    QVERIFY(torvik_->waitForFinished(10000));
    QCOMPARE(torvik_->exitStatus(), QProcess::NormalExit);
    QCOMPARE(torvik_->exitCode(), 0);
    QVERIFY(!QFileInfo::exists(run_->file("DATA.TMP")));
    run_->stopSimulator();
}

TORVIK_TEST_MAIN(TestRealProgram)
#include "test_realprogram.moc"
