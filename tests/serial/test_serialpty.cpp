#include "platform/Exception.h"
#include "platform/serialport/QtSerialDevice.h"
#include "serial/Comm.h"
#include "support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <memory>

namespace {

// The master side of a fresh pseudo-terminal: the test plays the meter on it.
class Pty {
public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        slave_ = QString::fromLocal8Bit(::ptsname(master_));
        termios raw{};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
    }
    ~Pty() { hangUp(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool valid() const { return master_ >= 0 && !slave_.isEmpty(); }
    const QString& slave() const { return slave_; }
    // The line as the port set it: the pair shares one set of terminal settings.
    bool lineIs(speed_t speed, bool twoStopBits) const {
        termios t{};
        return ::tcgetattr(master_, &t) == 0 && ::cfgetospeed(&t) == speed &&
               bool(t.c_cflag & CSTOPB) == twoStopBits;
    }

    void send(const QByteArray& bytes) {
        QCOMPARE(::write(master_, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    }
    // Everything the port has sent so far.
    QByteArray sent() {
        char buffer[256];
        ssize_t n;
        while (master_ >= 0 && (n = ::read(master_, buffer, sizeof buffer)) > 0)
            sent_.append(buffer, int(n));
        return sent_;
    }
    // Closing the master is the pseudo-terminal's way of unplugging the cable.
    void hangUp() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    QString slave_;
    QByteArray sent_;
};

double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A settings file that maps COM5 to a link in a temporary directory, and the meter's port
// on it, reading as the polling cycle does.
struct Bench {
    QTemporaryDir dir;
    QString iniPath = dir.filePath("TORVIK.INI");
    QString link = dir.filePath("meter");
    QtSerialDevice device{iniPath};
    TSerComm port{device};
    QByteArray received;
    int notifications = 0;
    int errors = 0;
    int depth = 0;
    int deepest = 0;

    Bench() {
        writeIni("[DEFAULT]\nComPort=5\n\n[Ports]\nCOM5=" + link + "\n");
        configureAsMeterPort(port);
        port.setComPort(TSerComm::COM5);
        port.setOnNotify([this](TSerComm& sender, quint16) {
            ++notifications;
            deepest = std::max(deepest, ++depth);
            char buffer[20] = {};
            const qint16 n = sender.Read(buffer, 20);
            if (n > 0)
                received.append(buffer, n);
            --depth;
        });
        port.setOnError([this](TSerComm&, qint16, TComStat&) { ++errors; });
    }

    void writeIni(const QString& text) {
        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    bool pointTo(const QString& target) {
        QFile::remove(link);
        return QFile::link(target, link);
    }
};

void deepestOf(Bench& bench) {
    bench.deepest = std::max(bench.deepest, ++bench.depth);
}

QString openMessage(TSerComm& port) {
    try {
        port.Open();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestSerialPty : public QObject {
    Q_OBJECT

private slots:
    void meterTalksOverThePort() {
        Pty meter;
        QVERIFY(meter.valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter.slave()));
        QCOMPARE(openMessage(bench.port), QString());
        QVERIFY(bench.port.Opened());
        QCOMPARE(bench.device.devicePath(bench.port.CommId()), bench.link);
        QVERIFY(meter.lineIs(B1200, true));

        QCOMPARE(bench.port.WriteChar('M'), qint16(1));
        QTRY_COMPARE_WITH_TIMEOUT(meter.sent(), QByteArray("M"), 5000);

        meter.send("DC 1.234 V\r");
        QTRY_COMPARE_WITH_TIMEOUT(bench.received, QByteArray("DC 1.234 V\r"), 5000);
        QCOMPARE(bench.deepest, 1);

        bench.port.Close();
        QVERIFY(!bench.port.Opened());
        QVERIFY(!bench.device.isAttached(bench.port.CommId()));
    }

    // The pseudo-terminal has no framing to set; what a real line would take is accepted.
    void lineSettingsOnAPseudoTerminal_data() {
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dtrFlow");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("read");
        QTest::newRow("7 bits mask the top bit")
            << int(TSerComm::Data_7) << int(TSerComm::None) << int(TSerComm::FlowOff)
            << QByteArray("\xC4\xC3 1\r") << QByteArray("DC 1\r");
        QTest::newRow("8 bits pass bytes whole")
            << int(TSerComm::Data_8) << int(TSerComm::None) << int(TSerComm::FlowOff)
            << QByteArray("\xC4\xC3") << QByteArray("\xC4\xC3");
        QTest::newRow("even parity")
            << int(TSerComm::Data_7) << int(TSerComm::Even) << int(TSerComm::FlowOff)
            << QByteArray("OL\r") << QByteArray("OL\r");
        QTest::newRow("DTR flow control")
            << int(TSerComm::Data_8) << int(TSerComm::Odd) << int(TSerComm::FlowOn)
            << QByteArray("x") << QByteArray("x");
    }
    void lineSettingsOnAPseudoTerminal() {
        QFETCH(int, dataBits);
        QFETCH(int, parity);
        QFETCH(int, dtrFlow);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, read);
        Pty meter;
        QVERIFY(meter.valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter.slave()));
        bench.port.setDataBits(TSerComm::TDataBits(dataBits));
        bench.port.setParitaet(TSerComm::TParitaet(parity));
        bench.port.setDtrFlowControl(TSerComm::TFlowControl(dtrFlow));
        QCOMPARE(openMessage(bench.port), QString());
        meter.send(sent);
        QTRY_COMPARE_WITH_TIMEOUT(bench.received, read, 5000);

        // Changed while open: applied again without closing.
        bench.port.setBaudRate(TSerComm::Baud__9600);
        bench.port.setStopBits(TSerComm::OneStop);
        QVERIFY(bench.device.isAttached(bench.port.CommId()));
        QVERIFY(meter.lineIs(B9600, false));
    }

    void openFailures_data() {
        QTest::addColumn<int>("comPort");
        QTest::addColumn<QString>("mapping"); // $DIR is the temporary directory
        QTest::addColumn<QString>("message");
        QTest::newRow("stored port number 0") << -1 << ""
                                              << "Bad COM-ID-String.";
        QTest::newRow("no device at the path") << int(TSerComm::COM7) << "COM7=$DIR/ttyGone"
                                               << "Missing Hardware.\n$DIR/ttyGone: no such device";
        QTest::newRow("a link to nothing") << int(TSerComm::COM7) << "COM7=$DIR/meter"
                                           << "Missing Hardware.\n$DIR/meter: no such device";
        QTest::newRow("a file that is no serial device")
            << int(TSerComm::COM8) << "COM8=$DIR/TORVIK.INI"
            << "Device not ready.\n$DIR/TORVIK.INI: not a serial device";
    }
    void openFailures() {
        QFETCH(int, comPort);
        QFETCH(QString, mapping);
        QFETCH(QString, message);
        Bench bench;
        QVERIFY(bench.pointTo(bench.dir.filePath("absent")));
        bench.writeIni("[Ports]\n" + mapping.replace("$DIR", bench.dir.path()) + "\n");
        bench.port.setComPort(TSerComm::TComPort(comPort));
        const QString expected = message.replace("$DIR", bench.dir.path());
        QCOMPARE(openMessage(bench.port), expected);
        QVERIFY(!bench.port.Opened());
        QCOMPARE(bench.device.lastOpenFailureDetail(), expected.section('\n', 1));
    }

    // A ttyS number the kernel has no port for: the node is there, the device is not.
    void serialNumberWithoutAPort() {
        Bench bench;
        const QString node = bench.dir.filePath("ttyS31");
        const QByteArray nodeName = QFile::encodeName(node);
        if (::mknod(nodeName.constData(), S_IFCHR | 0600, makedev(4, 95)) != 0)
            QSKIP("cannot make device nodes here");
        const int fd = ::open(nodeName.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (fd >= 0 || (error != ENXIO && error != ENODEV))
            QSKIP("this system has a port behind ttyS31 or refuses the node");
        bench.writeIni("[Ports]\nCOM5=" + node + "\n");
        const QString message = openMessage(bench.port);
        QCOMPARE(message.section('\n', 0, 0), QString("Missing Hardware."));
        QVERIFY2(message.section('\n', 1).startsWith(node + ": "), qPrintable(message));
        QVERIFY(!bench.port.Opened());
    }

    void secondOpenerIsRefused_data() {
        QTest::addColumn<bool>("sameProgram");
        QTest::addColumn<int>("comPort");
        QTest::newRow("another program, same port") << false << int(TSerComm::COM5);
        QTest::newRow("this program, another name for the device") << true << int(TSerComm::COM6);
        QTest::newRow("this program, same port") << true << int(TSerComm::COM5);
    }
    void secondOpenerIsRefused() {
        QFETCH(bool, sameProgram);
        QFETCH(int, comPort);
        Pty meter;
        QVERIFY(meter.valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter.slave()));
        bench.writeIni(QString("[Ports]\nCOM5=%1\nCOM6=%2\n").arg(bench.link, meter.slave()));
        bench.port.Open();

        QtSerialDevice otherProgram(bench.iniPath);
        TSerComm second(sameProgram ? static_cast<SerialDevice&>(bench.device) : otherProgram);
        second.setNotification(TSerComm::NoNotify);
        second.setComPort(TSerComm::TComPort(comPort));
        QCOMPARE(openMessage(second), QString("Device already open."));
        QVERIFY(!second.Opened());
        QVERIFY(bench.port.Opened());
    }

    // Arrivals are handed on from inside the port's own notifier: a handler that closes its
    // port there, and opens it again, gets what the meter sends next on the new port.
    void handlerClosesAndReopensItsPortOnArrival() {
        Pty meter;
        QVERIFY(meter.valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter.slave()));
        QCOMPARE(openMessage(bench.port), QString());
        int reopened = 0;
        bench.port.setOnNotify([&](TSerComm& sender, quint16) {
            char buffer[20] = {};
            const qint16 n = sender.Read(buffer, 20);
            if (n > 0)
                bench.received.append(buffer, n);
            if (bench.received == "X") {
                sender.Close();
                sender.Open();
                ++reopened;
            }
        });

        meter.send("X");
        QTRY_COMPARE_WITH_TIMEOUT(reopened, 1, 5000);
        QVERIFY(bench.port.Opened());
        QVERIFY(bench.device.isAttached(bench.port.CommId()));
        meter.send("DC 1.234 V\r");
        QTRY_COMPARE_WITH_TIMEOUT(bench.received, QByteArray("XDC 1.234 V\r"), 5000);
        bench.port.Close();
        QVERIFY(!bench.port.Opened());
    }

    // A box inside the handler runs an event loop of its own while QSerialPort is still inside
    // its notifier: what arrives meanwhile is handed on afterwards, none of it is lost and the
    // handler is never entered twice.
    void arrivalsDuringABoxInTheHandlerAreHandedOnAfter() {
        Pty meter;
        QVERIFY(meter.valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter.slave()));
        QCOMPARE(openMessage(bench.port), QString());
        bool boxShown = false;
        bench.port.setOnNotify([&](TSerComm& sender, quint16) {
            deepestOf(bench);
            if (!boxShown) {
                boxShown = true;
                meter.send("DC 1.234 V\r");
                // The box: its own loop, until the rest of the reply waits in the port.
                TComStat stat;
                QTRY_VERIFY_WITH_TIMEOUT(
                    (bench.device.getCommError(sender.CommId(), stat), stat.cbInQue >= 11), 5000);
            }
            char buffer[20] = {};
            const qint16 n = sender.Read(buffer, 20);
            if (n > 0)
                bench.received.append(buffer, n);
            --bench.depth;
        });

        meter.send("M");
        QTRY_COMPARE_WITH_TIMEOUT(bench.received, QByteArray("MDC 1.234 V\r"), 5000);
        QCOMPARE(bench.deepest, 1);
    }

    // The terminal holds arrivals back until the wake point: one notification for the lot,
    // however the meter spaced its characters. The pauses only let each character arrive on
    // its own; a slow machine can make the test weaker, never wrong.
    void arrivalsWaitForTheirWakePoint_data() {
        QTest::addColumn<int>("characters");
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::newRow("three characters") << 3 << QList<QByteArray>{"a", "b", "c"};
        QTest::newRow("the line end") << 0 << QList<QByteArray>{"D", "C", " ", "1", "\r"};
        QTest::newRow("the line end with the stop bit on top")
            << 0 << QList<QByteArray>{"A", "B", "\x8D"};
    }

    void arrivalsWaitForTheirWakePoint() {
        QFETCH(int, characters);
        QFETCH(QList<QByteArray>, pieces);
        Pty meter;
        QVERIFY(meter.valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter.slave()));
        QCOMPARE(openMessage(bench.port), QString());
        bench.port.WakeAfter(quint16(characters), '\r');
        for (const QByteArray& piece : pieces) {
            meter.send(piece);
            QTest::qWait(20);
        }
        const QByteArray all = pieces.join();
        QTRY_COMPARE_WITH_TIMEOUT(bench.received.size(), all.size(), 5000);
        QCOMPARE(bench.received, characters == 0 ? all.left(all.size() - 1) + '\r' : all);
        QCOMPARE(bench.notifications, 1);
    }

    // What follows a line end waits for a later read; leaving the wait makes it readable at once,
    // without a pass of the event loop, for the stale input read before a request.
    void leavingALineEndWaitHandsOverWhatItHeld() {
        Pty meter;
        QVERIFY(meter.valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter.slave()));
        QCOMPARE(openMessage(bench.port), QString());
        bench.port.WakeAfter(0, '\r');
        meter.send("XY\rZ");
        QTRY_COMPARE_WITH_TIMEOUT(bench.received, QByteArray("XY\r"), 5000);

        bench.port.WakeAfter(1, '\r');
        char buffer[20] = {};
        QCOMPARE(bench.port.Read(buffer, 20), qint16(1));
        QCOMPARE(buffer[0], 'Z');
    }

    // Unplugging: the layer closes the device at once instead of spinning on its errors, the
    // component stays open, and the next request after the device is back reopens it.
    void deviceThatGoesAwayIsReopenedWhenBack() {
        auto meter = std::make_unique<Pty>();
        QVERIFY(meter->valid());
        Bench bench;
        QVERIFY(bench.pointTo(meter->slave()));
        bench.port.Open();
        const qint16 id = bench.port.CommId();
        QVERIFY(bench.device.isAttached(id));

        meter->hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(!bench.device.isAttached(id), 5000);
        const int notificationsAtLoss = bench.notifications;
        const double cpuBefore = cpuSeconds();
        QTest::qWait(200);
        QVERIFY2(cpuSeconds() - cpuBefore < 0.1, "the event loop keeps busy after the loss");
        QCOMPARE(bench.notifications, notificationsAtLoss);
        QVERIFY(bench.port.Opened());

        // A request while the device is still away sends nothing and raises nothing; a setting
        // made meanwhile waits for the device.
        // The link leads nowhere now: a freed pty number may be handed to another program's
        // pty at once, and must not count as the meter coming back.
        meter.reset();
        QVERIFY(bench.pointTo(bench.link + ".gone"));
        bench.port.setBaudRate(TSerComm::Baud__2400);
        QCOMPARE(bench.port.WriteChar('M'), qint16(0));
        QVERIFY(!bench.device.isAttached(id));
        QCOMPARE(bench.errors, 1);

        Pty replugged;
        QVERIFY(replugged.valid());
        QVERIFY(bench.pointTo(replugged.slave()));
        QCOMPARE(bench.port.WriteChar('M'), qint16(1));
        QVERIFY(bench.device.isAttached(id));
        QTRY_COMPARE_WITH_TIMEOUT(replugged.sent(), QByteArray("M"), 5000);
        // The line settings came back with it.
        QVERIFY(replugged.lineIs(B2400, true));
        replugged.send("\xC4\xC3\r");
        QTRY_COMPARE_WITH_TIMEOUT(bench.received, QByteArray("DC\r"), 5000);
        QCOMPARE(bench.errors, 1);
        QCOMPARE(bench.port.CommId(), id);
    }

    void devicePaths_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<int>("comNumber");
        QTest::addColumn<QString>("path");
        QTest::newRow("mapped") << "[Ports]\nCOM1=/dev/ttyUSB0\n" << 1 << "/dev/ttyUSB0";
        QTest::newRow("key and section in any case") << "[ports]\ncom3 = /dev/ttyACM1\n"
                                                     << 3 << "/dev/ttyACM1";
        QTest::newRow("no key") << "[Ports]\nCOM1=/dev/ttyUSB0\n" << 2 << "/dev/ttyS1";
        QTest::newRow("empty value") << "[Ports]\nCOM4=\n" << 4 << "/dev/ttyS3";
        QTest::newRow("no settings file") << QString() << 9 << "/dev/ttyS8";
    }
    void devicePaths() {
        QFETCH(QString, ini);
        QFETCH(int, comNumber);
        QFETCH(QString, path);
        QTemporaryDir dir;
        const QString iniPath = dir.filePath("TORVIK.INI");
        if (!ini.isNull()) {
            QFile file(iniPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini.toUtf8());
        }
        QCOMPARE(QtSerialDevice(iniPath).devicePathFor(comNumber), path);
    }
};

TORVIK_TEST_MAIN(TestSerialPty)
#include "test_serialpty.moc"
