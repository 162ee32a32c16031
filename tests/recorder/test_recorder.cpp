/*
 * Drives a whole Recorder by hand against a fake serial device, clock and launcher, and checks
 * what reaches its outlets and what is said to the user. Rig holds these parts, and a test sets
 * the options first, then makes or runs the recorder. From there, time moves only through ticks
 * and clock advances, a tick may write a request to the device, and the test delivers the meter's
 * reply. The work of ending a recording finishes in the event loop, so tests call settle before
 * they look at its outcome.
 */
#include "recorder/Recorder.h"

#include "recorder/DataFileOutlet.h"

#include "fakes/FakeSerialDevice.h"
#include "fakes/FakeServices.h"
#include "support/TestMain.h"

#include <QTemporaryDir>

namespace {

// Turns each reading into text at once, inside take, so it does not hold on to the measurement
// pointer beyond the call.
class CollectingOutlet : public Outlet {
public:
    QString name() const override { return QStringLiteral("collector"); }
    void begin() override { begun = true; }
    void take(const RecordedReading& r) override {
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(r.sequence)
                     .arg(r.measurement->TimeText, r.measurement->FunctionCode,
                          r.measurement->ValueText);
    }
    void status(const RecorderStatus& s) override { statuses << s; }
    bool finish() override {
        finished = true;
        return true;
    }
    bool begun = false;
    bool finished = false;
    QStringList lines;
    QList<RecorderStatus> statuses;
};

class CollectingMessages : public Messages {
public:
    void say(const QString& line) override { lines << line; }
    int count(const QString& part) const { return int(lines.filter(part).size()); }
    QStringList lines;
};

// Notes every launch, including those it then reports as failed. An empty failure text means
// success, so a test switches to failing by setting one.
class FakeLauncher : public CommandLauncher {
public:
    bool launch(const QString& program, const QStringList& arguments,
                const QStringList& environment, QString& error) override {
        launches << (QStringList{program} + arguments);
        environments << environment;
        if (!failure.isEmpty())
            error = failure;
        return failure.isEmpty();
    }
    QList<QStringList> launches;
    QList<QStringList> environments;
    QString failure;
};

// A file that cannot be opened reads as empty, so compare against expected content to notice a
// missing one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The recorder is declared last and so destroyed first, while the services and the outlet it works
// with still exist. Keep it below them.
struct Rig {
    FakeSerialDevice serial;
    FakeClock clock;
    CollectingMessages messages;
    FakeLauncher launcher;
    CollectingOutlet outlet;
    RecordOptions options;
    std::unique_ptr<Recorder> recorder;

    Rig() {
        options.sampleTicks = 0;
        // The messages name this path beside the port, as in "COM1 (/dev/ttyUSB0)".
        serial.setDevicePath(1, QStringLiteral("/dev/ttyUSB0"));
    }
    // Leaves the port closed and the recorder not started, so a test can still add outlets or let
    // the opening fail. Set the options before this call.
    Recorder& make() {
        recorder = std::make_unique<Recorder>(options,
                                              Recorder::Services{serial, clock, messages, launcher},
                                              Recorder::Driving::ByHand);
        recorder->addOutlet(outlet);
        return *recorder;
    }
    // Made, its port opened, started.
    Recorder& run() {
        make();
        // Stops the whole test program: without an open port the later checks would only fail in
        // confusing ways.
        if (recorder->openPort(1) != Recorder::PortState::Open)
            qFatal("the port did not open");
        recorder->start();
        return *recorder;
    }
    void tick() {
        // The clock moves first, so that the tick already sees the new time.
        clock.advance(PollingCycle::TickMs);
        recorder->tick();
    }
    // Spots a request by the growth of what was written to the device. The limit turns a recorder
    // that no longer asks into a failed test and not an endless loop.
    bool tickUntilRequest(int limit = 200) {
        const qsizetype before = serial.written().size();
        for (int n = 0; n < limit; ++n) {
            tick();
            if (serial.written().size() > before)
                return true;
        }
        return false;
    }
    // The carriage return ends the reply. The event is raised after the bytes are in place, so
    // whoever handles it finds the complete line.
    void reply(const QByteArray& line) {
        serial.deliver(line + '\r');
        serial.notify(SerialDevice::NotifyEvent);
    }
    // One full exchange: wait for the request, then answer it. False means no request came and
    // nothing was delivered.
    bool reading(const QByteArray& line) {
        if (!tickUntilRequest())
            return false;
        reply(line);
        return true;
    }
    // What the run loop left for the event loop (its end).
    void settle() { QCoreApplication::processEvents(); }
};

} // namespace

class TestRecorder : public QObject {
    Q_OBJECT

private slots:
    void everyReadingReachesTheOutlets();
    void endsAfterItsSamples();
    void endsAfterItsDuration();
    void aThresholdStartRecordsTheReadingThatCrossedIt();
    void theStartTimeIsWaitedFor();
    void eachCrossingRunsTheCommandOnce();
    void silenceAndReturnAreSaidOnce();
    void aPortThatCannotBeOpened();
    void aPortWaitedFor();
    void aFullDiskIsSaidOnceAndTheOthersGoOn();
    void healthOnRequest();
};

void TestRecorder::everyReadingReachesTheOutlets() {
    Rig rig;
    Recorder& r = rig.run();
    QVERIFY(rig.outlet.begun);
    QVERIFY(r.recording());
    QVERIFY(rig.reading("DC 1.234 V"));
    QVERIFY(rig.reading("DC 12.34 mV"));
    // Moves only the clock, without a tick, which puts the third reading in the next second.
    rig.clock.advance(1000);
    QVERIFY(rig.reading("AC OL V"));
    QCOMPARE(rig.outlet.lines,
             (QStringList{"1 12:00:00 DC 1.234", "2 12:00:00 DC 12.34", "3 12:00:01 AC OL"}));
    QCOMPARE(r.recorded(), qint64(3));
    QCOMPARE(r.health().repliesHandedOver, quint64(3));
    // Plain recording is silent towards the user.
    QVERIFY(rig.messages.lines.isEmpty());
}

void TestRecorder::endsAfterItsSamples() {
    Rig rig;
    rig.options.samples = 2;
    Recorder& r = rig.run();
    int finishedWith = -1;
    // Connected before the readings, so the signal cannot be missed; the -1 would show that it was
    // not sent.
    QObject::connect(&r, &Recorder::finished, [&](int code) { finishedWith = code; });
    QVERIFY(rig.reading("DC 1.0 V"));
    QVERIFY(rig.reading("DC 2.0 V"));
    // A reply already on its way after the last sample is not recorded.
    rig.reply("DC 3.0 V");
    rig.settle();
    QCOMPARE(finishedWith, int(ExitOk));
    QVERIFY(r.hasEnded());
    QVERIFY(rig.outlet.finished);
    QCOMPARE(rig.outlet.lines.size(), 2);
    // The recorder has closed the port itself by now. The first message counts the readings and
    // the next one sums up the link.
    QVERIFY(!r.serComm().Opened());
    QCOMPARE(rig.messages.lines.value(0), QString("2 readings recorded in 1 s"));
    QVERIFY(rig.messages.lines.value(1).startsWith("link: requests sent 2, replies handed over 2"));
}

void TestRecorder::endsAfterItsDuration() {
    Rig rig;
    rig.options.sampleTicks = 2;
    rig.options.durationMs = 3000;
    Recorder& r = rig.run();
    // Bounded at 200 ticks, so a recording that does not end fails the check after the loop and
    // does not hang.
    for (int n = 0; n < 200 && !r.hasEnded(); ++n) {
        rig.tick();
        // More written than recorded is taken as a request still waiting for its reply: 1 against
        // 0 after the first request, 1 against 1 once it is answered.
        if (!rig.serial.written().isEmpty() && rig.serial.written().size() > r.recorded())
            rig.reply("DC 1.0 V");
        // Called in every round, because the end is completed in the event loop.
        rig.settle();
    }
    QVERIFY(r.hasEnded());
    // Requests at 0.5, 1.5 and 2.5 s; the end came at 3 s, before a fourth.
    QCOMPARE(r.recorded(), qint64(3));
}

void TestRecorder::aThresholdStartRecordsTheReadingThatCrossedIt() {
    QTemporaryDir dir;
    Rig rig;
    rig.options.startAbove = 5;
    // Uses make and not run, because the file outlet needs the recorder's pipeline and has to be
    // added before the start.
    Recorder& r = rig.make();
    const QString path = dir.filePath("run.dat");
    DataFileOutlet file(r.pipeline(), path, DataFile::Existing::Refuse, rig.messages, rig.clock);
    file.open();
    r.addOutlet(file);
    QCOMPARE(r.openPort(1), Recorder::PortState::Open);
    r.start();
    QVERIFY(!r.recording());
    // Below the limit of 5, so it is read but not recorded and takes no sequence number; the 6.000
    // becomes reading 1.
    QVERIFY(rig.reading("DC 1.000 V"));
    QVERIFY(rig.reading("DC 6.000 V"));
    QVERIFY(r.recording());
    // The limit only opens the recording. Once begun, a value back below 5 is recorded too.
    QVERIFY(rig.reading("DC 2.000 V"));
    QCOMPARE(rig.outlet.lines, (QStringList{"1 12:00:00 DC 6.000", "2 12:00:00 DC 2.000"}));
    // Read while the recording is still running, so each line must have been written out by now
    // and not held in a buffer until the end.
    QCOMPARE(fileBytes(path), QByteArray("12:00:00      DC   6.000 V\r\n"
                                         "12:00:00      DC   2.000 V\r\n"));
    QCOMPARE(rig.messages.lines, QStringList{"12:00:00 recording begins"});
}

void TestRecorder::theStartTimeIsWaitedFor() {
    Rig rig;
    rig.options.startAt = QTime(12, 0, 2);
    Recorder& r = rig.run();
    // The date comes from the fake clock, since the option gives only a time of day.
    QCOMPARE(rig.messages.lines.value(0), QString("recording from 2026-03-14 12:00:02 on"));
    // The meter is asked and answers during the wait, but the readings at 12:00:00 and 12:00:01 go
    // to no outlet. The one at 12:00:02 is the first recorded.
    QVERIFY(rig.reading("DC 1.0 V"));
    rig.clock.advance(1000);
    QVERIFY(rig.reading("DC 2.0 V"));
    QVERIFY(rig.outlet.lines.isEmpty());
    rig.clock.advance(1000);
    QVERIFY(rig.reading("DC 3.0 V"));
    QCOMPARE(rig.outlet.lines, QStringList{"1 12:00:02 DC 3.0"});
    QVERIFY(r.recording());
}

void TestRecorder::eachCrossingRunsTheCommandOnce() {
    Rig rig;
    rig.options.stopBelow = -10;
    rig.options.startAbove = 5;
    rig.options.thresholdCommand = {"/usr/bin/alarm", "--loud"};
    rig.run();
    // 6 crosses the limit of 5 and launches; 7 is still above it; OL launches nothing; 4 falls
    // back below; 8 crosses again. That makes two launches for five readings.
    for (const char* line : {"DC 6.000 V", "DC 7.000 V", "DC OL V", "DC 4.000 V", "DC 8.000 V"})
        QVERIFY(rig.reading(line));
    QCOMPARE(rig.launcher.launches.size(), 2);
    QCOMPARE(rig.launcher.launches.first(), (QStringList{"/usr/bin/alarm", "--loud"}));
    // The program learns what happened from these variables, while its arguments stay as the user
    // gave them. The value is the plain number, 6, and the reading keeps the meter's own digits
    // and unit.
    QCOMPARE(rig.launcher.environments.first(),
             (QStringList{"TORVIK_THRESHOLD=start-above", "TORVIK_LIMIT=5", "TORVIK_VALUE=6",
                          "TORVIK_UNIT=V", "TORVIK_READING=6.000 V", "TORVIK_FUNCTION=DC",
                          "TORVIK_TIME=12:00:00"}));
    QVERIFY(rig.launcher.environments.last().contains("TORVIK_VALUE=8"));

    // Set only now, so the two launches above succeeded. -20 lies below the stop limit of -10, and
    // the failed launch is said with the limit's name and the launcher's reason.
    rig.launcher.failure = "No such file or directory";
    QVERIFY(rig.reading("DC -20.0 V"));
    QCOMPARE(rig.messages.lines.filter("cannot run").value(0),
             QString("12:00:00 cannot run /usr/bin/alarm for stop-below -10: No such file or "
                     "directory"));
}

void TestRecorder::silenceAndReturnAreSaidOnce() {
    Rig rig;
    Recorder& r = rig.run();
    QVERIFY(rig.reading("DC 1.0 V"));
    // The first of these requests follows the answered one, and the other two each follow a
    // timeout. Only the first timeout is said, at 12:00:04.
    for (int n = 0; n < 3; ++n)
        QVERIFY(rig.tickUntilRequest());
    QCOMPARE(rig.messages.lines, QStringList{"12:00:04 the meter went silent (last reply at "
                                             "12:00:00)"});
    // From 0.5 s to 8.65 s are 8.15 s, which the message rounds to 8 s.
    rig.reply("DC 2.0 V");
    // Silent from the reply at 0.5 s until this one after the second timeout, at 8.65 s.
    QCOMPARE(rig.messages.lines.value(1), QString("12:00:08 the meter answers again, silent for "
                                                  "8 s"));
    QVERIFY(rig.reading("DC 3.0 V"));
    QCOMPARE(rig.messages.lines.size(), 2);
    QCOMPARE(r.recorded(), qint64(3));
    // Two requests went unanswered, but they make one silence and one return.
    QCOMPARE(r.health().wentSilent, quint64(1));
    QCOMPARE(r.health().cameBack, quint64(1));
}

void TestRecorder::aPortThatCannotBeOpened() {
    Rig rig;
    // The scripted detail is added after the general error text, so the user sees both. It has to
    // be set before openPort.
    rig.serial.scriptOpen(SerialDevice::NotReady, "/dev/ttyUSB0: permission denied (the device "
                                                  "belongs to group dialout)");
    Recorder& r = rig.make();
    QCOMPARE(r.openPort(1), Recorder::PortState::Failed);
    // The exit code is already set here, without a start or an end.
    QCOMPARE(r.exitCode(), int(ExitPort));
    QCOMPARE(rig.messages.lines,
             QStringList{"cannot open COM1 (/dev/ttyUSB0): Device not ready. /dev/ttyUSB0: "
                         "permission denied (the device belongs to group dialout)"});
}

void TestRecorder::aPortWaitedFor() {
    Rig rig;
    rig.options.waitForPort = true;
    // Each opening attempt uses up one scripted failure: openPort takes the first, the first
    // retryPort the second, and the second retryPort succeeds.
    rig.serial.scriptOpen(SerialDevice::NoHardware, "/dev/ttyUSB0: no such device");
    rig.serial.scriptOpen(SerialDevice::NoHardware, "/dev/ttyUSB0: no such device");
    Recorder& r = rig.make();
    QCOMPARE(r.openPort(1), Recorder::PortState::Waiting);
    // Starting is allowed while the port is still awaited; the recorder goes on to read once it is
    // open.
    r.start();
    r.retryPort();
    // The second failure has the same cause and adds no line.
    QCOMPARE(rig.messages.lines, QStringList{"waiting for COM1 (/dev/ttyUSB0): Missing "
                                             "Hardware. /dev/ttyUSB0: no such device"});
    r.retryPort();
    QVERIFY(r.serComm().Opened());
    QCOMPARE(rig.messages.lines.value(1), QString("12:00:00 COM1 (/dev/ttyUSB0) is open"));
    QVERIFY(rig.reading("DC 1.0 V"));
    QCOMPARE(rig.outlet.lines.size(), 1);
}

void TestRecorder::aFullDiskIsSaidOnceAndTheOthersGoOn() {
    Rig rig;
    Recorder& r = rig.make();
    // On Linux, /dev/full can be opened, but every write to it fails with ENOSPC, which stands in
    // for a full disk.
    DataFileOutlet file(r.pipeline(), "/dev/full", DataFile::Existing::Append, rig.messages,
                        rig.clock);
    file.open();
    r.addOutlet(file);
    QCOMPARE(r.openPort(1), Recorder::PortState::Open);
    r.start();
    for (const char* line : {"DC 1.0 V", "DC 2.0 V", "DC 3.0 V"})
        QVERIFY(rig.reading(line));
    // The failing file does not hold back the other outlet.
    QCOMPARE(rig.outlet.lines.size(), 3);
    // The reason is taken from strerror here too, so the comparison holds in any system language.
    QCOMPARE(rig.messages.lines, QStringList{QStringLiteral("12:00:00 cannot write /dev/full: ") +
                                             QString::fromLocal8Bit(strerror(ENOSPC)) +
                                             "; the readings wait in memory"});
    QVERIFY(file.inOutage());
    // Ending is what turns waiting into loss: the disk still refuses, so the three readings kept
    // in memory are dropped and counted.
    r.end();
    rig.settle();
    // Readings lost to the disk are no success.
    QCOMPARE(r.exitCode(), int(ExitFile));
    QVERIFY(rig.messages.lines.contains("/dev/full: 3 readings dropped"));
}

void TestRecorder::healthOnRequest() {
    Rig rig;
    rig.options.format = OutputFormat::JsonLines;
    Recorder& r = rig.run();
    QVERIFY(rig.reading("DC 1.0 V"));
    // Goes to the user's messages, whereas sendStatus below goes to the outlets. The single status
    // collected shows that the report does not send one as well.
    r.reportHealth();
    QCOMPARE(rig.messages.lines.value(0),
             QString("12:00:00 1 readings recorded; requests sent 1, replies handed over 1, "
                     "replies timed out 0, replies too long 0, bytes dropped as noise 0, went "
                     "silent 0, came back 0, port reopenings 0"));
    r.sendStatus();
    QCOMPARE(rig.outlet.statuses.size(), 1);
    QCOMPARE(rig.outlet.statuses.first().readings, qint64(1));
    QCOMPARE(rig.outlet.statuses.first().timeText, QString("12:00:00"));
    QCOMPARE(rig.outlet.statuses.first().health.requestsSent, quint64(1));
}

TORVIK_TEST_MAIN(TestRecorder)
#include "test_recorder.moc"
