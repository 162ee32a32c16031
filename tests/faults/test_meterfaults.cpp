#include "platform/Clock.h"
#include "platform/serialport/QtSerialDevice.h"
#include "support/MainWindowRig.h"
#include "tools/SimulatorProcess.h"

#include "support/TestMain.h"

#include <QLabel>
#include <QRegularExpression>

#include <time.h>

// A meter that answers badly or goes away: the main window over the reply it gets, and over a
// real pseudo-terminal whose meter hangs up and comes back.
class TestMeterFaults : public QObject {
    Q_OBJECT

private slots:
    void badRepliesCostAtMostTheirReading_data();
    void badRepliesCostAtMostTheirReading();
    void meterThatHangsUpAndComesBack();
};

namespace {

QByteArray fileContents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every line of a data file ends in CR LF and holds no other line break: one sample a line.
bool wholeLines(const QByteArray& contents, int count) {
    if (!contents.isEmpty() && !contents.endsWith("\r\n"))
        return false;
    const QList<QByteArray> lines = contents.split('\n');
    if (lines.size() != count + 1)
        return false;
    for (int i = 0; i < count; ++i) {
        const QByteArray& line = lines[i];
        if (!line.endsWith('\r') || line.left(line.size() - 1).contains('\r'))
            return false;
    }
    return true;
}

double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

void TestMeterFaults::badRepliesCostAtMostTheirReading_data() {
    QTest::addColumn<QList<QByteArray>>("chunks"); // each arrives on its own, ticks between
    QTest::addColumn<int>("readings");
    QTest::addColumn<QString>("shown"); // the value label after a reading

    using Chunks = QList<QByteArray>;
    QTest::newRow("slow: a reply spread over several ticks")
        << Chunks{"D", "C 1.", "23", "4 V", "\r"} << 1 << "1.234";
    QTest::newRow("bytes after the carriage return")
        << Chunks{"DC 1.234 V\rDC 9.99", "9 V\r"} << 1 << "1.234";
    QTest::newRow("noise: changed and added characters") << Chunks{"DC 1.2#4 V\r"} << 1 << "1.2#4";
    QTest::newRow("bit-7 garbage") << Chunks{"\xC4\xC3 \xB1.\xB2\xB3\xB4 \xD6\r"} << 1
                                   << QString::fromLatin1("\xB1.\xB2\xB3\xB4");
    QTest::newRow("control bytes inside a reply")
        << Chunks{"DC\x07 1.2\x1B", "34\n V\r"} << 1 << QString();
    QTest::newRow("a zero byte ends what arrived with it")
        << Chunks{QByteArray("DC 1.2\0003 V\r", 12)} << 0 << QString();
    QTest::newRow("exactly 20 characters")
        << Chunks{"DC 1.2345678901234 V\r"} << 1 << "1.2345678901234";
    QTest::newRow("21 characters") << Chunks{"DC 1.23456789012345 V\r"} << 0 << QString();
    QTest::newRow("a flood without a carriage return")
        << Chunks{QByteArray(500, 'x')} << 0 << QString();
}

// A bad reply never takes the next one with it: the next request gets the next reading, whole.
void TestMeterFaults::badRepliesCostAtMostTheirReading() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(int, readings);
    QFETCH(QString, shown);

    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    TMainWindow& w = rig.start();
    const QString path = rig.startRecording();
    QVERIFY(rig.tickUntilRequest());
    for (const QByteArray& chunk : chunks) {
        rig.reply(chunk);
        rig.tick(3);
    }
    // A reply of 20 characters fills the receive buffer with its carriage return still to come.
    QVERIFY2(w.sampleTables().lastIndex() == readings - 1 &&
                 (shown.isEmpty() || w.AktWertLabel->text() == shown),
             qPrintable(QString("%1 readings, \"%2\" shown")
                            .arg(w.sampleTables().lastIndex() + 1)
                            .arg(w.AktWertLabel->text())));

    // A reply that never ended is given up after 80 ticks, with one beep.
    QVERIFY(rig.tickUntilRequest(200));
    QCOMPARE(rig.beeper.beeps, w.sampleTables().lastIndex() < 0 ? 1 : 0);
    rig.reply("DC 2.000 V\r");
    QCOMPARE(w.AktWertLabel->text(), QString("2.000"));
    QCOMPARE(w.FunkLabel->text(), QString("DC"));
    QVERIFY(w.PanelNotAck->isHidden());
    const qint32 last = w.sampleTables().lastIndex();
    QCOMPARE(w.sampleStore().read(last)->ReadingText, QString("2.000 V"));
    QVERIFY(rig.dialogs.asked().isEmpty());
    // Recorded, each reading stays one line of the data file, whatever it held.
    QVERIFY2(wholeLines(fileContents(path), last + 1), fileContents(path).constData());
}

// The meter's adapter is pulled while recording and put back: polling picks up again by itself,
// the program idles meanwhile, and the data file goes on with every line whole.
void TestMeterFaults::meterThatHangsUpAndComesBack() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString link = dir.filePath("meter");
    const QString script = dir.filePath("replies.txt");
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("DC 1.000 V\nDC 1.001 V\nDC 1.002 V\n");
    }
    {
        QFile ini(dir.filePath("TORVIK.INI"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Ports]\nCOM1=%1\n[DEFAULT]\nComPort=1\n").arg(link).toUtf8());
    }
    auto first = std::make_unique<SimulatorProcess>(
        QStringList{"--script", script, "--link", link, "--hangup-after", "3"});
    QVERIFY2(first->start(), qPrintable(first->errorString()));

    FakeDialogs dialogs;
    SystemClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    QtSerialDevice serial(dir.filePath("TORVIK.INI"));
    Platform platform{dialogs, clock, beeper, help, serial};
    TMainWindow w(platform, dir.path());
    QVERIFY(w.serComm().Opened());
    const QString data = dir.filePath("run.dat");
    dialogs.chooseFile(data);
    w.Name_MClick();
    w.Start_MClick();

    QTRY_COMPARE_WITH_TIMEOUT(w.sampleTables().lastIndex(), 2, 15000);
    QVERIFY(first->waitForExit(std::chrono::seconds(10)));
    first.reset();

    // Away: requests go nowhere and time out, but nothing spins.
    QTest::qWait(500);
    const double cpuBefore = cpuSeconds();
    QTest::qWait(2000);
    const double cpu = cpuSeconds() - cpuBefore;
    // Under 1 % of a core; the sanitizers make every instruction cost about three.
#ifdef __SANITIZE_ADDRESS__
    const double limit = 0.06;
#else
    const double limit = 0.02;
#endif
    QVERIFY2(cpu < limit, qPrintable(QString("%1 s of CPU in 2 s away").arg(cpu)));
    QCOMPARE(w.sampleTables().lastIndex(), 2);
    QVERIFY(dialogs.asked().isEmpty());

    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("AC 230.5 V\n");
    }
    SimulatorProcess second({"--script", script, "--link", link});
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(w.FunkLabel->text(), QString("AC"), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(w.sampleTables().lastIndex() >= 4, 15000);
    QVERIFY(dialogs.asked().isEmpty());
    QVERIFY(w.recording());

    const qint32 last = w.sampleTables().lastIndex();
    const QList<QByteArray> lines = fileContents(data).split('\n');
    QVERIFY(wholeLines(fileContents(data), last + 1));
    const QRegularExpression shape("^\\d\\d:\\d\\d:\\d\\d      DC   1\\.00[0-2] V\\r$|"
                                   "^\\d\\d:\\d\\d:\\d\\d      AC   230\\.5 V\\r$");
    for (int i = 0; i <= last; ++i)
        QVERIFY2(shape.match(QString::fromLatin1(lines[i])).hasMatch(), lines[i].constData());
    QVERIFY(lines[2].contains("1.002") && lines[3].contains("230.5"));
}

TORVIK_TEST_MAIN(TestMeterFaults)
#include "test_meterfaults.moc"
