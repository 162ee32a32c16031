#include "core/SampleRecord.h"
#include "tests/faults/LiveRun.h"

#include "support/TestMain.h"

#include <signal.h>

// Whole programs in one folder over the meter simulator: a recording killed with SIGKILL, the
// next start over its leftovers, and a second TORVIK started beside a running one.
class TestLiveProgram : public QObject {
    Q_OBJECT

private slots:
    void init();
    void killedWhileRecordingLosesNoAnsweredLine();
    void secondProgramLeavesTheFirstsFilesAlone();

private:
    bool startSimulator() { return run_->startSimulator(); }
    bool startRecorder();
    void startTorvik(QProcess& torvik);
    QString file(const QString& name) const { return run_->file(name); }
    QStringList answered() { return run_->answered(); }

    std::unique_ptr<LiveRun> run_;
    std::unique_ptr<QProcess> recorder_;
};

void TestLiveProgram::init() {
    recorder_.reset();
    run_ = std::make_unique<LiveRun>();
    QVERIFY(run_->prepare());
}

bool TestLiveProgram::startRecorder() {
    recorder_ = std::make_unique<QProcess>();
    recorder_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder_->start(QCoreApplication::applicationDirPath() + "/torvik-recorder",
                     {run_->dir.path()});
    return recorder_->waitForReadyRead(20000) &&
           recorder_->readAllStandardOutput() == "recording\n";
}

void TestLiveProgram::startTorvik(QProcess& torvik) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    torvik.setProcessEnvironment(environment);
    torvik.setProcessChannelMode(QProcess::ForwardedChannels);
    torvik.start(file("TORVIK"), {});
    QVERIFY(torvik.waitForStarted(10000));
}

// Every reply that the simulator's log shows answered before the kill is a whole line of the data
// file; the next start empties the killed run's DATA.TMP and leaves the data file as it was.
void TestLiveProgram::killedWhileRecordingLosesNoAnsweredLine() {
    QVERIFY(startSimulator());
    QVERIFY(startRecorder());
    // Killed just after a line arrives, and after a few seconds, so that the data file has been
    // forced to disk at least once.
    QTRY_VERIFY_WITH_TIMEOUT(fileContents(file("run.dat")).count('\n') >= 4, 20000);
    const int before = int(fileContents(file("run.dat")).count('\n'));
    QTRY_VERIFY_WITH_TIMEOUT(fileContents(file("run.dat")).count('\n') > before, 5000);
    ::kill(pid_t(recorder_->processId()), SIGKILL);
    QVERIFY(recorder_->waitForFinished(10000));
    QCOMPARE(recorder_->exitStatus(), QProcess::CrashExit);
    // Nothing asks the simulator any more: once it has ended, its log holds every reply sent.
    const QStringList replies = run_->stopSimulator();
    QCOMPARE(run_->simulator->state(), QProcess::NotRunning);

    const QByteArray recorded = fileContents(file("run.dat"));
    const QStringList values = recordedValues(recorded);
    // The request that was on its way at the kill may have been answered to nobody.
    QVERIFY2(values.size() == replies.size() || values.size() == replies.size() - 1,
             qPrintable(QString("%1 lines, %2 replies").arg(values.size()).arg(replies.size())));
    QCOMPARE(values, replies.mid(0, values.size()));
    const qint64 staleSize = QFileInfo(file("DATA.TMP")).size();
    QCOMPARE(staleSize, qint64(values.size()) * SampleRecord::Size);

    QProcess torvik;
    startTorvik(torvik);
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(file("DATA.TMP")).size(), qint64(0), 10000);
    // A session end closes as Exit does, once the program has taken over SIGTERM; before, the
    // signal would end it as it ends any program.
    QTRY_VERIFY_WITH_TIMEOUT(signalIn(torvik.processId(), "SigCgt:", SIGTERM), 10000);
    torvik.terminate();
    QVERIFY(torvik.waitForFinished(10000));
    QCOMPARE(torvik.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFileInfo::exists(file("DATA.TMP")));
    QCOMPARE(fileContents(file("run.dat")), recorded);
}

// The second TORVIK cannot have the sample store and asks about it; meanwhile the first goes on
// storing and recording as if it were alone.
void TestLiveProgram::secondProgramLeavesTheFirstsFilesAlone() {
    QVERIFY(startSimulator());
    QVERIFY(startRecorder());
    QTRY_VERIFY_WITH_TIMEOUT(fileContents(file("run.dat")).count('\n') >= 2, 20000);

    QProcess second;
    startTorvik(second);
    QTest::qWait(3000); // it starts, finds the store held and waits for an answer
    QCOMPARE(second.state(), QProcess::Running);
    const int lines = int(fileContents(file("run.dat")).count('\n'));
    QTRY_VERIFY_WITH_TIMEOUT(fileContents(file("run.dat")).count('\n') > lines + 1, 10000);
    second.kill();
    QVERIFY(second.waitForFinished(10000));

    QTRY_VERIFY_WITH_TIMEOUT(fileContents(file("run.dat")).count('\n') > lines + 2, 10000);
    // The store was never emptied: it holds every sample from the first one on.
    const QByteArray store = fileContents(file("DATA.TMP"));
    QVERIFY(store.size() >= qint64(lines + 2) * SampleRecord::Size);
    SampleRecord::Bytes first{};
    std::copy_n(store.constData(), first.size(), first.begin());
    QCOMPARE(SampleRecord::decode(first).ReadingText, QString("1.000 V"));
    recorder_->terminate();
    QVERIFY(recorder_->waitForFinished(10000));
    QCOMPARE(recorder_->exitStatus(), QProcess::NormalExit);
    const QStringList values = recordedValues(fileContents(file("run.dat")));
    QCOMPARE(values, answered().mid(0, values.size()));
    QVERIFY(values.size() >= answered().size() - 1);
    run_->simulator->terminate();
    QVERIFY(run_->simulator->waitForFinished(5000));
}

TORVIK_TEST_MAIN(TestLiveProgram)
#include "test_liveprogram.moc"
