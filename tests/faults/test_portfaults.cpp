#include "acquisition/Main.h"
#include "acquisition/Setup.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeServices.h"
#include "platform/Exception.h"
#include "platform/serialport/QtSerialDevice.h"
#include "serial/Comm.h"
#include "support/AsOrdinaryUser.h"
#include "tools/SimulatorProcess.h"

#include "support/TestMain.h"

#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

// A port that cannot be had, on the real serial layer: held by another program, closed to the
// user, or not there at all; when the program starts on it and when the user picks it.
class TestPortFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void portThatCannotBeHad_data();
    void portThatCannotBeHad();

private:
    std::unique_ptr<SimulatorProcess> meter_;
};

namespace {

enum class Fault { Busy, Forbidden, Missing };

// The device closed to everyone while it lives (root is made an ordinary user for that part).
class ClosedDevice {
public:
    explicit ClosedDevice(QString path)
        : path_(std::move(path)), saved_(QFile::permissions(path_)) {
        QFile::setPermissions(path_, QFileDevice::Permissions());
    }
    ~ClosedDevice() { QFile::setPermissions(path_, saved_); }
    ClosedDevice(const ClosedDevice&) = delete;
    ClosedDevice& operator=(const ClosedDevice&) = delete;

private:
    QString path_;
    QFileDevice::Permissions saved_;
};

struct Program {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    FakeClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    QtSerialDevice serial{dir.filePath("TORVIK.INI")};
    Platform platform{dialogs, clock, beeper, help, serial};
    std::unique_ptr<TMainWindow> window;
    TSetupWindow setup;

    void writeIni(const QByteArray& text) {
        QFile f(dir.filePath("TORVIK.INI"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray ini() const {
        QFile f(dir.filePath("TORVIK.INI"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void start() {
        window = std::make_unique<TMainWindow>(platform, dir.path());
        window->setDialogs(&setup, nullptr, nullptr, nullptr);
    }
    // The Interface dialog, its port chosen; the message of what it raised, or empty.
    QString choosePort(int number) {
        dialogs.onNextDialog([number](QDialog& d) {
            static_cast<TSetupWindow&>(d).portButton(number)->setChecked(true);
            return int(QDialog::Accepted);
        });
        try {
            window->ComButtonClick();
        } catch (const Exception& e) {
            return e.message();
        }
        return {};
    }
};

} // namespace

void TestPortFaults::initTestCase() {
    meter_ = std::make_unique<SimulatorProcess>(QStringList{"--silent"});
    QVERIFY2(meter_->start(), qPrintable(meter_->errorString()));
}

void TestPortFaults::portThatCannotBeHad_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message"); // its first line; $DEVICE stands for the path
    QTest::newRow("busy: another program holds it") << int(Fault::Busy) << "Device already open.";
    QTest::newRow("forbidden: the user may not open it")
        << int(Fault::Forbidden) << "Device not ready.\n$DEVICE: permission denied";
    QTest::newRow("missing: nothing at the path")
        << int(Fault::Missing) << "Missing Hardware.\n$DEVICE: no such device";
}

// At start the port is quietly taken as none; from the Interface dialog the user is told why,
// and the settings keep the port that worked.
void TestPortFaults::portThatCannotBeHad() {
    QFETCH(int, fault);
    QFETCH(QString, message);

    Program program;
    QVERIFY(QFile::setPermissions(program.dir.path(), QFileDevice::Permissions(0x7777)));
    const QString device =
        fault == int(Fault::Missing) ? program.dir.filePath("ttyUSB9") : meter_->devicePath();
    message.replace("$DEVICE", device);
    // The simulator's line is the good port: COM3 names it by a link of its own.
    const QString good = program.dir.filePath("good");
    QVERIFY(QFile::link(meter_->devicePath(), good));

    QtSerialDevice otherProgram(program.dir.filePath("TORVIK.INI"));
    TSerComm holder(otherProgram);
    program.writeIni(QStringLiteral("[Ports]\nCOM1=%1\nCOM3=%2\n[DEFAULT]\nComPort=1\n")
                         .arg(device, good)
                         .toUtf8());
    std::unique_ptr<ClosedDevice> closed;
    if (fault == int(Fault::Forbidden))
        closed = std::make_unique<ClosedDevice>(device);
    if (fault == int(Fault::Busy)) {
        holder.setNotification(TSerComm::NoNotify);
        holder.setComPort(TSerComm::COM1);
        holder.Open();
        QVERIFY(holder.Opened());
    }

    if (fault == int(Fault::Forbidden)) {
        AsOrdinaryUser user;
        if (!user.permissionsCount())
            QSKIP("cannot give up root's rights here");
        program.start();
    } else {
        program.start();
    }
    closed.reset(); // the good port is the same device under another name
    TMainWindow& w = *program.window;
    QVERIFY(!w.serComm().Opened());
    QCOMPARE(w.portNumber(), -1);
    QCOMPARE(w.ComPanel->text(), QString());
    QVERIFY(program.dialogs.asked().isEmpty());
    for (int i = 0; i < 100; ++i) {
        program.clock.advance(50);
        w.TimerSampleTimer();
    }
    QCOMPARE(program.beeper.beeps, 0);

    // The user picks the good port, then the bad one again.
    QCOMPARE(program.choosePort(3), QString());
    QVERIFY(w.serComm().Opened());
    QCOMPARE(program.ini().right(10), QByteArray("ComPort=3\n"));
    QString refused;
    if (fault == int(Fault::Forbidden)) {
        // Closed while still root: the serial port's lock file is root's, and an ordinary user
        // could not remove it.
        w.serComm().Close();
        closed = std::make_unique<ClosedDevice>(device);
        AsOrdinaryUser user;
        refused = program.choosePort(1);
    } else {
        refused = program.choosePort(1);
    }
    QVERIFY2(refused.startsWith(message), qPrintable(refused));
    QVERIFY(!w.serComm().Opened());
    QCOMPARE(program.ini().right(10), QByteArray("ComPort=3\n"));
    closed.reset();
    // Back to the good one: it opens again.
    QCOMPARE(program.choosePort(3), QString());
    QVERIFY(w.serComm().Opened());
    QCOMPARE(w.ComPanel->text(), QString("COM3"));
}

TORVIK_TEST_MAIN(TestPortFaults)
#include "test_portfaults.moc"
