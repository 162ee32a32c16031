/*
 * Runs the program's main window against a simulator process, with the real serial device and
 * clock and with fakes for dialogs, beeper and help. The simulator has to start first, because
 * Program::start() writes its device path as COM1 into a fresh TORVIK.INI before it builds the
 * device and the window. The tests then wait for label texts or beeps while the event loop runs.
 */
#include "acquisition/Main.h"
#include "fakes/FakeDialogs.h"
#include "fakes/FakeServices.h"
#include "platform/Clock.h"
#include "platform/serialport/QtSerialDevice.h"
#include "tools/SimulatorProcess.h"

#include "support/TestMain.h"

#include <QLabel>
#include <QTemporaryDir>

// TORVIK and the meter simulator over a real pseudo-terminal, on the real clock.
class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void readingsFlowFromTheSimulatedMeter();
    void silentMeterIsSignalled();
};

namespace {

// Members are destroyed last to first, so the window goes before the platform and devices it was
// given, and the temporary directory goes last.
struct Program {
    QTemporaryDir dir;
    FakeDialogs dialogs;
    SystemClock clock;
    FakeBeeper beeper;
    FakeHelp help;
    std::unique_ptr<QtSerialDevice> serial;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<TMainWindow> window;

    bool start(const QString& device) {
        QFile ini(dir.filePath("TORVIK.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write(QStringLiteral("[Ports]\nCOM1=%1\n[DEFAULT]\nComPort=1\n").arg(device).toUtf8());
        // Closing flushes the settings to disk before the serial device is given the file's name.
        ini.close();
        serial = std::make_unique<QtSerialDevice>(ini.fileName());
        platform.reset(new Platform{dialogs, clock, beeper, help, *serial});
        window = std::make_unique<TMainWindow>(*platform, dir.path());
        return window->serComm().Opened();
    }
};

} // namespace

void TestEndToEnd::readingsFlowFromTheSimulatedMeter() {
    QTemporaryDir scripts;
    const QString script = scripts.filePath("replies.txt");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("DC 1.234 V\nRES 1.234 kohm\nTEMP 25.0 ^C\n");
    file.close();

    SimulatorProcess simulator({"--script", script});
    QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
    Program program;
    QVERIFY(program.start(simulator.devicePath()));

    TMainWindow& w = *program.window;
    QTRY_COMPARE_WITH_TIMEOUT(w.FunkLabel->text(), QString("DC"), 5000);
    // QCOMPARE processes no events, so this still sees the reading that ended the wait above.
    QCOMPARE(w.AktWertLabel->text(), QString("1.234"));
    QTRY_COMPARE_WITH_TIMEOUT(w.FunkLabel->text(), QString("RES"), 5000);
    QCOMPARE(w.Panel2->text(), QString("kOhm"));
    QCOMPARE(w.measurement().Value, 1234.0);
    QTRY_COMPARE_WITH_TIMEOUT(w.FunkLabel->text(), QString("TEMP"), 5000);
    QCOMPARE(program.beeper.beeps, 0);
    QVERIFY(program.dialogs.asked().isEmpty());
}

void TestEndToEnd::silentMeterIsSignalled() {
    SimulatorProcess simulator({"--silent"});
    QVERIFY2(simulator.start(), qPrintable(simulator.errorString()));
    Program program;
    QVERIFY(program.start(simulator.devicePath()));
    // 0.5 s to the first request, then 81 ticks of 50 ms.
    QTRY_COMPARE_WITH_TIMEOUT(program.beeper.beeps, 1, 10000);
    // isHidden() looks at the panel's own state, so the main window need not be on screen, as
    // isVisible() would require.
    QVERIFY(!program.window->PanelNotAck->isHidden());
}

TORVIK_TEST_MAIN(TestEndToEnd)
#include "test_endtoend.moc"
