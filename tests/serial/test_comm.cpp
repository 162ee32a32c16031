/*
 * Checks the serial port component TSerComm against a fake device that logs each call as text and
 * can be scripted to fail, report line errors or hold waiting bytes. Most tests open a port, clear
 * the log, act, and then compare the log, the port's state and the raised message. The order of
 * the device calls is part of what is tested, so handlers leave their own markers in the same log.
 * Notifications are sent by hand through the fake, which lets the tests run the port's read loop
 * step by step.
 */
#include "fakes/FakeSerialDevice.h"
#include "platform/Exception.h"
#include "serial/Comm.h"
#include "support/TestMain.h"

#include <functional>
#include <map>

namespace {

// What Open raised, or an empty text when it did not raise.
QString openMessage(TSerComm& port) {
    try {
        port.Open();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

// Runs f and gives the message of the Exception it raises, or an empty text when it raises none.
// Exceptions of other types pass through to the caller.
template <typename F> QString messageOf(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

// A port on the fake whose open and close handlers leave markers among the device calls.
struct Rig {
    // Declared before the port, so it is constructed first and destroyed last. The port's
    // destructor still closes through the device, which therefore has to outlive it.
    FakeSerialDevice device;
    TSerComm port{device};
    QByteArray received;
    QList<quint16> statuses;
    // Upper limit for one Read in the notify handler; it must not exceed the handler's 64-byte
    // buffer. Tests lower it to leave bytes waiting and so make the port call the handler again.
    int readSize = 20;

    Rig() {
        port.setOnOpen([this](TSerComm&) { device.note("OnOpen"); });
        port.setOnClose([this](TSerComm&) { device.note("OnClose"); });
        port.setOnNotify([this](TSerComm& sender, quint16 status) {
            statuses << status;
            char buffer[64];
            const qint16 n = sender.Read(buffer, static_cast<quint16>(readSize));
            // Read can return zero or a negative result, and neither is a length to append.
            if (n > 0)
                received.append(buffer, n);
        });
    }

    // Opens the port and empties the log, so a test sees only the calls caused by its own actions.
    // A failed open raises from here.
    void open() {
        port.Open();
        device.clearCalls();
    }
};

using Setter = std::function<void(TSerComm&)>;

// Maps a property name to a change of that property. Each value differs from the one the
// constructor sets, for example 9600 against 19200 baud, so a setter that stored nothing would not
// go unnoticed by comparing equal. The keys must match the row names in setters_data, because the
// lookup there uses at(), which throws for an unknown name.
const std::map<QString, Setter>& allSetters() {
    static const std::map<QString, Setter> all = {
        {"ComPort", [](TSerComm& p) { p.setComPort(TSerComm::COM3); }},
        {"BaudRate", [](TSerComm& p) { p.setBaudRate(TSerComm::Baud__9600); }},
        {"DataBits", [](TSerComm& p) { p.setDataBits(TSerComm::Data_7); }},
        {"Paritaet", [](TSerComm& p) { p.setParitaet(TSerComm::Even); }},
        {"StopBits", [](TSerComm& p) { p.setStopBits(TSerComm::TwoStop); }},
        {"XOnLim", [](TSerComm& p) { p.setXOnLim(7); }},
        {"XOffLim", [](TSerComm& p) { p.setXOffLim(9); }},
        {"InQueue", [](TSerComm& p) { p.setInQueue(20); }},
        {"OutQueue", [](TSerComm& p) { p.setOutQueue(30); }},
        {"cbWriteNotify", [](TSerComm& p) { p.setCbWriteNotify(5); }},
        {"RtsFlowControl", [](TSerComm& p) { p.setRtsFlowControl(TSerComm::FlowOff); }},
        {"DtrFlowControl", [](TSerComm& p) { p.setDtrFlowControl(TSerComm::FlowOn); }},
        {"XOnFlowControl", [](TSerComm& p) { p.setXOnFlowControl(TSerComm::FlowOn); }},
        {"Notification", [](TSerComm& p) { p.setNotification(TSerComm::CNReceive); }},
    };
    return all;
}

} // namespace

// Lets a Setter be used as a test data column, as settingsBlock does.
Q_DECLARE_METATYPE(Setter)

class TestComm : public QObject {
    Q_OBJECT

private slots:
    void constructorAndMeterValues() {
        FakeSerialDevice device;
        TSerComm port(device);
        QCOMPARE(port.ComPort(), TSerComm::COM1);
        QCOMPARE(port.BaudRate(), TSerComm::Baud_19200);
        QCOMPARE(port.DataBits(), TSerComm::Data_8);
        QCOMPARE(port.Paritaet(), TSerComm::None);
        QCOMPARE(port.StopBits(), TSerComm::OneStop);
        QCOMPARE(port.XOnLim(), quint16(100));
        QCOMPARE(port.XOffLim(), quint16(100));
        QCOMPARE(port.InQueue(), quint16(4096));
        QCOMPARE(port.OutQueue(), quint16(4096));
        QCOMPARE(port.cbWriteNotify(), qint16(80));
        QCOMPARE(port.RtsFlowControl(), TSerComm::FlowOn);
        QCOMPARE(port.DtrFlowControl(), TSerComm::FlowOff);
        QCOMPARE(port.XOnFlowControl(), TSerComm::FlowOff);
        QCOMPARE(port.Notification(), TSerComm::EVRXChar);
        QVERIFY(!port.Opened());
        QVERIFY(!port.OnNotify() && !port.OnError() && !port.OnOpen() && !port.OnClose());

        // The port is still closed, so the helper may only change stored values; the empty call
        // log at the end confirms that neither construction nor configuration reaches the device.
        configureAsMeterPort(port);
        QCOMPARE(port.BaudRate(), TSerComm::Baud__1200);
        QCOMPARE(port.DataBits(), TSerComm::Data_7);
        QCOMPARE(port.Paritaet(), TSerComm::None);
        QCOMPARE(port.StopBits(), TSerComm::TwoStop);
        QCOMPARE(port.InQueue(), quint16(20));
        QCOMPARE(port.OutQueue(), quint16(20));
        QCOMPARE(port.RtsFlowControl(), TSerComm::FlowOff);
        QCOMPARE(port.Notification(), TSerComm::EVRXChar);
        QVERIFY(device.calls().isEmpty());
    }

    void openCallOrder_data() {
        QTest::addColumn<int>("notification");
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<QStringList>("calls");
        // Common end of each successful open. The line settings are written last, so OnOpen runs
        // when the device has an id but before notification and settings are in place.
        const QStringList tail = {"EscapeCommFunction 1 5", "GetCommState 1", "SetCommState 1"};
        QTest::newRow("received-character events")
            << int(TSerComm::EVRXChar) << true
            << (QStringList{"OpenComm COM1: 4096 4096", "OnOpen", "SetCommEventMask 1 1",
                            "EnableCommNotification 1 on -1 -1"} +
                tail);
        // The receive threshold of 80 is the constructor's cbWriteNotify value. In event mode the
        // same argument is -1 and the event mask is 1 instead of 0.
        QTest::newRow("receive threshold")
            << int(TSerComm::CNReceive) << true
            << (QStringList{"OpenComm COM1: 4096 4096", "OnOpen", "SetCommEventMask 1 0",
                            "EnableCommNotification 1 on 80 -1"} +
                tail);
        // Without notification the event mask is still written, as 0, but EnableCommNotification
        // is not called and the device gets no target.
        QTest::newRow("no notification, no handler needed")
            << int(TSerComm::NoNotify) << false
            << (QStringList{"OpenComm COM1: 4096 4096", "OnOpen", "SetCommEventMask 1 0"} + tail);
    }
    void openCallOrder() {
        QFETCH(int, notification);
        QFETCH(bool, withHandler);
        QFETCH(QStringList, calls);
        Rig rig;
        if (!withHandler)
            rig.port.setOnNotify(nullptr);
        rig.port.setNotification(TSerComm::TNotification(notification));
        QCOMPARE(openMessage(rig.port), QString());
        QVERIFY(rig.port.Opened());
        QCOMPARE(rig.device.calls(), calls);
        QCOMPARE(rig.port.CommId(), qint16(1));
        QCOMPARE(rig.port.ReadCount(), qint16(0));
        QCOMPARE(rig.device.target() != nullptr, notification != TSerComm::NoNotify);
    }

    // A second Open on an open port returns without a device call, so neither the id nor the
    // handlers' state is disturbed.
    void openTwiceDoesNothing() {
        Rig rig;
        rig.open();
        rig.port.Open();
        QVERIFY(rig.device.calls().isEmpty());
    }

    void openWithoutHandlerRaisesBeforeTouchingTheDevice_data() {
        QTest::addColumn<int>("notification");
        QTest::newRow("received-character events") << int(TSerComm::EVRXChar);
        QTest::newRow("receive threshold") << int(TSerComm::CNReceive);
    }
    // The check for OnNotify comes before OpenComm. A port that raises here holds no device, so
    // there is nothing to close afterwards.
    void openWithoutHandlerRaisesBeforeTouchingTheDevice() {
        QFETCH(int, notification);
        FakeSerialDevice device;
        TSerComm port(device);
        port.setNotification(TSerComm::TNotification(notification));
        QCOMPARE(openMessage(port), QString("No event handler \"OnNotify\" defined."));
        QVERIFY(!port.Opened());
        QVERIFY(device.calls().isEmpty());
    }

    // Negative results of OpenComm and the text raised for each. Codes between and beyond the
    // known ones, such as -6, -9 and -13, fall back to "Unknown Error.", while -11 and -12 share
    // one message. A detail text from the device is added on a second line; without one, no line
    // break is added.
    void openFailureMessages_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("message");
        QTest::newRow("-1 bad identifier") << -1 << ""
                                           << "Bad COM-ID-String.";
        QTest::newRow("-2 held") << -2 << ""
                                 << "Device already open.";
        QTest::newRow("-3 not ready") << -3 << ""
                                      << "Device not ready.";
        QTest::newRow("-4 queues") << -4 << ""
                                   << "Queues not available due to less memory.";
        QTest::newRow("-5 defaults") << -5 << ""
                                     << "Error in Standard Parameter Settings.";
        QTest::newRow("-6") << -6 << ""
                            << "Unknown Error.";
        QTest::newRow("-9") << -9 << ""
                            << "Unknown Error.";
        QTest::newRow("-10 hardware") << -10 << ""
                                      << "Missing Hardware.";
        QTest::newRow("-11 byte size") << -11 << ""
                                       << "Bad Baudrate or Bytesize.";
        QTest::newRow("-12 baud rate") << -12 << ""
                                       << "Bad Baudrate or Bytesize.";
        QTest::newRow("-13") << -13 << ""
                             << "Unknown Error.";
        // The lowest value a qint16 can hold, so the fallback is checked at the end of the range
        // too.
        QTest::newRow("most negative") << -32768 << ""
                                       << "Unknown Error.";
        QTest::newRow("with the device's line")
            << -3 << "/dev/ttyUSB0: permission denied"
            << "Device not ready.\n/dev/ttyUSB0: permission denied";
        QTest::newRow("missing hardware names the path")
            << -10 << "/dev/ttyS3: no such device"
            << "Missing Hardware.\n/dev/ttyS3: no such device";
    }
    void openFailureMessages() {
        QFETCH(int, code);
        QFETCH(QString, detail);
        QFETCH(QString, message);
        Rig rig;
        rig.device.scriptOpen(qint16(code), detail);
        QCOMPARE(openMessage(rig.port), message);
        QVERIFY(!rig.port.Opened());
        // After a failure the id holds the device's error code, so a negative CommId does not name
        // an open device. Nothing follows OpenComm in the log: no OnOpen, and no CloseComm for an
        // id that was not given.
        QCOMPARE(rig.port.CommId(), qint16(code));
        QCOMPARE(rig.device.calls(), QStringList{"OpenComm COM1: 4096 4096"});
    }

    // A good open with a read and a scripted line error first fills ReadCount, LastError and
    // CommStat with values other than zero. The failed open afterwards must leave these alone,
    // since a reset at the start of Open would wipe them.
    void failedOpenChangesOnlyIdAndName() {
        Rig rig;
        rig.open();
        rig.device.deliver("abc");
        TComStat stat;
        stat.Status = 7;
        rig.device.scriptError(0x0010, stat);
        char buffer[20];
        QCOMPARE(rig.port.Read(buffer, 20), qint16(3));
        rig.port.Close();

        // On a closed port this only stores the number; the device name is built by the next Open,
        // even if that one fails.
        rig.port.setComPort(TSerComm::COM4);
        rig.device.scriptOpen(SerialDevice::NoHardware);
        QCOMPARE(openMessage(rig.port), QString("Missing Hardware."));
        QVERIFY(!rig.port.Opened());
        QCOMPARE(rig.port.CommId(), qint16(SerialDevice::NoHardware));
        QCOMPARE(rig.port.DeviceName(), QString("COM4:"));
        QCOMPARE(rig.port.ReadCount(), qint16(3));
        QCOMPARE(rig.port.LastError(), qint16(0x0010));
        QCOMPARE(int(rig.port.CommStat().Status), 7);
        // The count was taken before the read removed the three bytes of "abc", so it is 3 and not
        // 0.
        QCOMPARE(int(rig.port.CommStat().cbInQue), 3);
    }

    // The number in the name is the ordinal plus one, with no range check: -1 gives "COM0:" and it
    // is left to the device to refuse such a name.
    void identifierFromComPort_data() {
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QString>("name");
        QTest::newRow("COM1") << int(TSerComm::COM1) << "COM1:";
        QTest::newRow("COM9") << int(TSerComm::COM9) << "COM9:";
        QTest::newRow("one below COM1") << -1 << "COM0:";
    }
    void identifierFromComPort() {
        QFETCH(int, ordinal);
        QFETCH(QString, name);
        Rig rig;
        rig.port.setComPort(TSerComm::TComPort(ordinal));
        rig.port.Open();
        QCOMPARE(rig.port.DeviceName(), name);
        QCOMPARE(rig.device.calls().first(), "OpenComm " + name + " 4096 4096");
    }

    // OpenComm has already succeeded when this step fails, so Open raises but the port counts as
    // opened. Setup stops there and SetCommState is not reached. The caller has to call Close to
    // release the device.
    void failedNotificationSetupLeavesThePortOpen() {
        Rig rig;
        rig.device.setEnableNotificationResult(false);
        QCOMPARE(openMessage(rig.port), QString("EnableCommNotification failed!"));
        QVERIFY(rig.port.Opened());
        QCOMPARE(rig.device.calls().last(), QString("EnableCommNotification 1 on -1 -1"));
        rig.port.Close();
        QVERIFY(!rig.port.Opened());
        QVERIFY(!rig.device.isOpen(1));
    }

    // The same rule for the last step of Open: the exception does not undo the open, and Close
    // still releases id 1.
    void failedSettingsLeaveThePortOpen() {
        Rig rig;
        rig.device.setCommStateResult(-1);
        QCOMPARE(openMessage(rig.port), QString("SetCommState failed!"));
        QVERIFY(rig.port.Opened());
        QCOMPARE(rig.device.calls().last(), QString("SetCommState 1"));
        rig.port.Close();
        QVERIFY(!rig.device.isOpen(1));
    }

    // Expected contents of the settings block for different configurations. 0x0005 is present in
    // each row and flow control adds bits to it: the RTS row adds 0x0008 and 0x4000 and sets the
    // CTS timeout to 30, while DTR flow sets the DSR timeout instead. The byte size is the real
    // number of bits, but the stop bits are a code: 0 for one, 1 for one and a half, 2 for two.
    void settingsBlock_data() {
        QTest::addColumn<Setter>("configure");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("byteSize");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("ctsTimeout");
        QTest::addColumn<int>("dsrTimeout");
        QTest::newRow("meter port")
            << Setter(configureAsMeterPort) << 1200 << 7 << 0 << 2 << 0x0005 << 0 << 0;
        QTest::newRow("constructor values: RTS flow") << Setter([](TSerComm&) {}) << 19200 << 8 << 0
                                                      << 0 << (0x0005 | 0x0008 | 0x4000) << 30 << 0;
        QTest::newRow("DTR flow and XON/XOFF, odd, 1.5 stop, 5 bits") << Setter([](TSerComm& p) {
            p.setRtsFlowControl(TSerComm::FlowOff);
            p.setDtrFlowControl(TSerComm::FlowOn);
            p.setXOnFlowControl(TSerComm::FlowOn);
            p.setParitaet(TSerComm::Odd);
            p.setStopBits(TSerComm::One5Stop);
            p.setDataBits(TSerComm::Data_5);
        }) << 19200 << 5 << 1 << 1 << (0x0005 | 0x0010 | 0x2000 | 0x0100 | 0x0200)
                                                                      << 0 << 30;
        QTest::newRow("space parity, 6 bits") << Setter([](TSerComm& p) {
            p.setParitaet(TSerComm::Space);
            p.setDataBits(TSerComm::Data_6);
            p.setRtsFlowControl(TSerComm::FlowOff);
        }) << 19200 << 6 << 4 << 0 << 0x0005 << 0
                                              << 0;
        // Indexed by the ordinal of the baud rate, so the order matters: ordinal 0 must give 110
        // and ordinal 10 must give 57600.
        const int rates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};
        for (int ordinal = 0; ordinal <= 10; ++ordinal) {
            // The ordinal is captured by value because the setter runs later, in settingsBlock,
            // when the loop variable no longer exists.
            QTest::addRow("baud ordinal %d", ordinal) << Setter([ordinal](TSerComm& p) {
                p.setBaudRate(TSerComm::TBaudRate(ordinal));
                p.setRtsFlowControl(TSerComm::FlowOff);
            }) << rates[ordinal] << 8 << 0 << 0 << 0x0005
                                                      << 0 << 0;
        }
        // Ordinal 11 matches no rate, so the 4711 that settingsBlock places in the device's state
        // is written back unchanged.
        QTest::newRow("baud ordinal out of range keeps the rate read") << Setter([](TSerComm& p) {
            p.setBaudRate(TSerComm::TBaudRate(11));
            p.setRtsFlowControl(TSerComm::FlowOff);
        }) << 4711 << 8 << 0 << 0 << 0x0005 << 0 << 0;
    }
    void settingsBlock() {
        QFETCH(Setter, configure);
        QFETCH(int, baud);
        QFETCH(int, byteSize);
        QFETCH(int, parity);
        QFETCH(int, stopBits);
        QFETCH(int, flags);
        QFETCH(int, ctsTimeout);
        QFETCH(int, dsrTimeout);
        Rig rig;
        // State the fake reports when the port reads its settings. The values are unusual on
        // purpose, so a field that is kept can be told from one that is set. The flags are later
        // compared as a whole, so a flag seeded here survives only if the row expects it.
        DCB read;
        read.BaudRate = 4711;
        read.Flags = DCB::fDtrDisable | DCB::fRtsDisable | DCB::fNull;
        read.XonChar = 'Q';
        read.XoffChar = 'S';
        read.EvtChar = 'E';
        read.RlsTimeout = 123;
        read.TxDelay = 9;
        rig.device.setState(read);
        configure(rig.port);
        // Set after configure, so the limits are 17 and 19 whatever the row's configuration
        // stored. The two differ, which would reveal a swap.
        rig.port.setXOnLim(17);
        rig.port.setXOffLim(19);
        rig.port.Open();

        // One open must write the settings once, with all fields in a single block.
        QCOMPARE(rig.device.statesSet().size(), 1);
        const DCB& set = rig.device.statesSet().first();
        QCOMPARE(set.Id, qint16(1));
        QCOMPARE(int(set.BaudRate), baud);
        QCOMPARE(int(set.ByteSize), byteSize);
        QCOMPARE(int(set.Parity), parity);
        QCOMPARE(int(set.StopBits), stopBits);
        QCOMPARE(int(set.Flags), flags);
        QCOMPARE(int(set.CtsTimeout), ctsTimeout);
        QCOMPARE(int(set.DsrTimeout), dsrTimeout);
        QCOMPARE(int(set.XonLim), 17);
        QCOMPARE(int(set.XoffLim), 19);
        // Fields the component does not own keep what the device reported.
        QCOMPARE(set.XonChar, 'Q');
        QCOMPARE(set.XoffChar, 'S');
        QCOMPARE(set.EvtChar, 'E');
        QCOMPARE(int(set.RlsTimeout), 123);
        QCOMPARE(int(set.TxDelay), 9);
    }

    // OnClose comes before the first device call, so the id is still open while the handler runs.
    // Notification is switched off before CloseComm, since it needs a valid id. A second Close
    // finds the port closed and does nothing, not even calling OnClose.
    void closeOrder() {
        Rig rig;
        rig.open();
        rig.port.Close();
        QCOMPARE(rig.device.calls(),
                 (QStringList{"OnClose", "EscapeCommFunction 1 6", "EscapeCommFunction 1 4",
                              "EnableCommNotification 1 off -1 -1", "CloseComm 1"}));
        QVERIFY(!rig.port.Opened());
        QVERIFY(!rig.device.target());

        rig.device.clearCalls();
        rig.port.Close();
        QVERIFY(rig.device.calls().isEmpty());
    }

    // Splits the properties by how a change reaches an open device. Queue sizes, port name,
    // threshold and notification mode are arguments of calls made only while opening, so they need
    // a close and a reopen. The others are part of the settings block and can be written to the
    // running port.
    void setters_data() {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<bool>("reopens");
        // The row name is also the key into allSetters, so both lists have to be extended
        // together.
        for (const char* name : {"ComPort", "InQueue", "OutQueue", "cbWriteNotify", "Notification"})
            QTest::newRow(name) << QString(name) << true;
        for (const char* name : {"BaudRate", "DataBits", "Paritaet", "StopBits", "XOnLim",
                                 "XOffLim", "RtsFlowControl", "DtrFlowControl", "XOnFlowControl"})
            QTest::newRow(name) << QString(name) << false;
    }
    // Changes the same property on a closed and on an open port and expects the same final
    // settings. The closed port's later open supplies the reference log and block, so no expected
    // values have to be written per property.
    void setters() {
        QFETCH(QString, setter);
        QFETCH(bool, reopens);
        const Setter& change = allSetters().at(setter);

        Rig closed;
        change(closed.port);
        QVERIFY2(closed.device.calls().isEmpty(), "a closed port only stores");

        // The stored value reaches the device at the next open as at a change while open.
        closed.port.Open();
        const QStringList openedWithValue = closed.device.calls();
        const DCB stateWithValue = closed.device.statesSet().last();

        Rig open;
        open.open();
        change(open.port);
        QVERIFY(open.port.Opened());
        if (reopens) {
            const QStringList expectedStart = {"OnClose", "EscapeCommFunction 1 6",
                                               "EscapeCommFunction 1 4",
                                               "EnableCommNotification 1 off -1 -1", "CloseComm 1"};
            QCOMPARE(open.device.calls().mid(0, 5), expectedStart);
            // The reopen is an ordinary Open with the new value, on the new id.
            QStringList reopened = open.device.calls().mid(5);
            // The reopened device has id 2 while the reference has id 1, so the id is rewritten
            // before comparing: "SetCommState 2" becomes "SetCommState 1". Requiring a space or
            // the end after the 2 leaves numbers such as the queue size 20 alone.
            reopened.replaceInStrings(QRegularExpression(" 2( |$)"), " 1\\1");
            QCOMPARE(reopened, openedWithValue);
        } else {
            // No close and no reopen: the current block is read, changed and written back, so the
            // connection stays up and the id is kept.
            QCOMPARE(open.device.calls(), (QStringList{"GetCommState 1", "SetCommState 1"}));
        }
        // The last block written is the one in force. For a reopening property it comes from the
        // second open, otherwise from the setter itself.
        const DCB& applied = open.device.statesSet().last();
        QCOMPARE(applied.BaudRate, stateWithValue.BaudRate);
        QCOMPARE(applied.ByteSize, stateWithValue.ByteSize);
        QCOMPARE(applied.Parity, stateWithValue.Parity);
        QCOMPARE(applied.StopBits, stateWithValue.StopBits);
        QCOMPARE(applied.Flags, stateWithValue.Flags);
        QCOMPARE(applied.XonLim, stateWithValue.XonLim);
        QCOMPARE(applied.XoffLim, stateWithValue.XoffLim);
    }

    // The new value is stored before the device is asked, so after a failure the property reads
    // 2400 although the device refused the settings. The port stays open.
    void settingWhileOpenRaisesTheSettingsFailure() {
        Rig rig;
        rig.open();
        rig.device.setCommStateResult(-1);
        QCOMPARE(messageOf([&] { rig.port.setBaudRate(TSerComm::Baud__2400); }),
                 QString("SetCommState failed!"));
        QVERIFY(rig.port.Opened());
        QCOMPARE(rig.port.BaudRate(), TSerComm::Baud__2400);
    }

    // A setter that reopens can fail halfway: the old port is closed and COM2 is stored, then
    // OpenComm is refused. There is no return to the previous port, and OnOpen must not run for
    // the failed attempt.
    void portChangeToAHeldDeviceLeavesItClosed() {
        Rig rig;
        rig.open();
        rig.device.scriptOpen(SerialDevice::AlreadyOpen);
        QCOMPARE(messageOf([&] { rig.port.setComPort(TSerComm::COM2); }),
                 QString("Device already open."));
        QVERIFY(!rig.port.Opened());
        QCOMPARE(rig.port.ComPort(), TSerComm::COM2);
        QCOMPARE(rig.device.calls().first(), QString("OnClose"));
        QCOMPARE(rig.device.calls().last(), QString("OpenComm COM2: 4096 4096"));
        QVERIFY(!rig.device.calls().contains("OnOpen"));
    }

    // Six bytes are read in steps: 4 give "DC 1", the next read gets the remaining 2, and a third
    // gets 0. ReadCount follows the latest read and is not a running total, so it ends at 0.
    void readAndWrite() {
        Rig rig;
        rig.open();
        rig.device.deliver("DC 1.0");
        char buffer[20];
        QCOMPARE(rig.port.Read(buffer, 4), qint16(4));
        QCOMPARE(QByteArray(buffer, 4), QByteArray("DC 1"));
        QCOMPARE(rig.port.ReadCount(), qint16(4));
        QCOMPARE(rig.port.Read(buffer, 20), qint16(2));
        QCOMPARE(rig.port.Read(buffer, 20), qint16(0));
        QCOMPARE(rig.port.ReadCount(), qint16(0));
        // The line status is fetched before the data of the same Read.
        QCOMPARE(rig.device.calls().mid(0, 2), (QStringList{"GetCommError 1", "ReadComm 1 4"}));

        rig.device.clearCalls();
        QCOMPARE(rig.port.WriteChar('M'), qint16(1));
        QCOMPARE(rig.device.written(), QByteArray("M"));
        QCOMPARE(rig.device.calls(),
                 (QStringList{"GetCommError 1", "WriteComm 1 1", "GetCommError 1"}));

        // A negative result from the device is passed to the caller unchanged, so callers of Write
        // must be ready for it.
        rig.device.scriptWriteResult(-3);
        QCOMPARE(rig.port.Write("MM", 2), qint16(-3));
    }

    // Both return 0 instead of raising, so code that reads or writes after a close sees no data
    // rather than an exception.
    void readAndWriteOnAClosedPortTouchNothing() {
        Rig rig;
        char buffer[20];
        QCOMPARE(rig.port.Read(buffer, 20), qint16(0));
        QCOMPARE(rig.port.WriteChar('M'), qint16(0));
        QVERIFY(rig.device.calls().isEmpty());
    }

    // Line errors are reported by the handler and LastError, not by an exception, and the read
    // still delivers its 3 bytes.
    void lineErrorsGoToOnErrorOnly() {
        Rig rig;
        rig.open();
        QList<qint16> errors;
        TComStat seen;
        rig.port.setOnError([&](TSerComm&, qint16 bits, TComStat& stat) {
            errors << bits;
            seen = stat;
        });
        TComStat stat;
        stat.Status = 3;
        stat.cbOutQue = 2;
        rig.device.scriptError(0x0008, stat);
        rig.device.deliver("abc");
        char buffer[20];
        QCOMPARE(rig.port.Read(buffer, 20), qint16(3));
        QCOMPARE(errors, QList<qint16>{0x0008});
        QCOMPARE(rig.port.LastError(), qint16(0x0008));
        QCOMPARE(int(seen.Status), 3);
        QCOMPARE(int(seen.cbOutQue), 2);
        // The waiting count comes from the fake's queue, not from the scripted block, and is taken
        // before the bytes are read.
        QCOMPARE(int(seen.cbInQue), 3);

        // A read without an error sets LastError back to 0 and does not call the handler, so
        // errors still has one entry.
        rig.port.Read(buffer, 20);
        QCOMPARE(rig.port.LastError(), qint16(0));
        QCOMPARE(errors.size(), 1);

        // Without a handler the error bits must still be recorded in LastError.
        rig.port.setOnError(nullptr);
        rig.device.scriptError(0x0002);
        rig.port.Read(buffer, 20);
        QCOMPARE(rig.port.LastError(), qint16(0x0002));
    }

    // The handler reads a few bytes per call; the loop calls it again while reads bring data
    // and more waits, not once more for a read that would bring nothing.
    void eventLoopRunsWhileReadsBringData() {
        // Seven bytes at 3 per call are read as 3, 3 and 1. After the third call nothing waits, so
        // there is no fourth. Each pass reads the event mask again before the handler runs.
        Rig rig;
        rig.readSize = 3;
        rig.open();
        rig.device.deliver("DC 1.0\r");
        QVERIFY(rig.device.notify(SerialDevice::NotifyEvent));
        QCOMPARE(rig.received, QByteArray("DC 1.0\r"));
        QCOMPARE(rig.statuses, (QList<quint16>{4, 4, 4}));
        const QStringList perCall = {"GetCommEventMask 1 1", "GetCommError 1", "ReadComm 1 3",
                                     "GetCommError 1"};
        QCOMPARE(rig.device.calls(), perCall + perCall + perCall);
    }

    void receiveLoopRunsWhileTheQueueHoldsTheThreshold() {
        Rig rig;
        rig.readSize = 3;
        // Mode and threshold are set before opening, since changing either on an open port would
        // reopen it.
        rig.port.setNotification(TSerComm::CNReceive);
        rig.port.setCbWriteNotify(4);
        rig.open();
        rig.device.deliver("0123456789");
        QVERIFY(rig.device.notify(SerialDevice::NotifyReceive));
        // Left waiting after each call: 7, 4, then 1, below the threshold.
        QCOMPARE(rig.statuses, (QList<quint16>{1, 1, 1}));
        // Exactly 4 waiting bytes still meet the threshold of 4, so a third call follows. One byte
        // is then left and "9" stays in the queue until a later notification or read.
        QCOMPARE(rig.received, QByteArray("012345678"));
        QVERIFY(!rig.device.calls().contains("GetCommEventMask 1 1"));
    }

    // Cases in which the condition for another call stays true if the handler reads nothing. With
    // a negative threshold even an empty queue would meet it, so the queue length alone cannot end
    // the loop.
    void loopNeverSpinsOnAHandlerThatReadsNothing_data() {
        QTest::addColumn<int>("notification");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("code");
        QTest::newRow("event mode") << int(TSerComm::EVRXChar) << 80 << 4;
        QTest::newRow("receive mode, queue above the threshold")
            << int(TSerComm::CNReceive) << 2 << 1;
        QTest::newRow("receive mode, negative threshold") << int(TSerComm::CNReceive) << -5 << 1;
    }
    void loopNeverSpinsOnAHandlerThatReadsNothing() {
        QFETCH(int, notification);
        QFETCH(int, threshold);
        QFETCH(int, code);
        FakeSerialDevice device;
        TSerComm port(device);
        int calls = 0;
        port.setOnNotify([&](TSerComm&, quint16) { QVERIFY(++calls < 100); });
        port.setNotification(TSerComm::TNotification(notification));
        port.setCbWriteNotify(qint16(threshold));
        port.Open();
        device.deliver("waiting bytes");
        device.notify(quint16(code));
        // A pass without data ends the loop at once, even though all bytes are still waiting.
        QCOMPARE(calls, 1);
    }

    // Codes are compared as whole values, not as bits: 5 contains both 1 and 4 and is still
    // ignored. The waiting bytes stay in the queue and the device is not touched.
    void otherCodesAreIgnored_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("transmit") << 2;
        QTest::newRow("receive and event together") << 5;
        QTest::newRow("zero") << 0;
    }
    void otherCodesAreIgnored() {
        QFETCH(int, code);
        Rig rig;
        rig.open();
        rig.device.deliver("abc");
        rig.device.notify(quint16(code));
        QVERIFY(rig.statuses.isEmpty());
        QVERIFY(rig.device.calls().isEmpty());
    }

    // Data that arrives while the handler sits in a nested event loop (a message box) is not
    // handed to a second, nested OnNotify, but read by the running loop.
    void notificationDuringTheHandlerIsNotNested() {
        Rig rig;
        rig.open();
        int depth = 0;
        int deepest = 0;
        int call = 0;
        rig.port.setOnNotify([&](TSerComm& sender, quint16) {
            ++depth;
            deepest = std::max(deepest, depth);
            char buffer[20];
            const qint16 n = sender.Read(buffer, 20);
            if (n > 0)
                rig.received.append(buffer, n);
            // Only the first call delivers more data and notifies from inside the handler;
            // repeating it would keep the loop supplied for ever.
            if (++call == 1) {
                rig.device.deliver("xy");
                rig.device.notify(SerialDevice::NotifyEvent);
            }
            --depth;
        });
        rig.device.deliver("abc");
        rig.device.notify(SerialDevice::NotifyEvent);
        // The inner notification returns without calling the handler, otherwise the depth would
        // reach 2. The outer loop then finds "xy" waiting and makes the second call, which gives
        // "abcxy" in order.
        QCOMPARE(deepest, 1);
        QCOMPARE(rig.received, QByteArray("abcxy"));
        QCOMPARE(call, 2);
    }

    // The handler's exception reaches the sender of the notification. The guard against nested
    // calls must be released on the way out; if it stayed set, the second notification would be
    // ignored and calls would remain 1.
    void handlerFailureEndsTheLoopButNotLaterOnes() {
        Rig rig;
        rig.open();
        bool fail = true;
        int calls = 0;
        rig.port.setOnNotify([&](TSerComm& sender, quint16) {
            ++calls;
            char buffer[20];
            sender.Read(buffer, 20);
            if (fail)
                throw Exception("handler failed");
        });
        rig.device.deliver("abc");
        QCOMPARE(messageOf([&] { rig.device.notify(SerialDevice::NotifyEvent); }),
                 QString("handler failed"));
        fail = false;
        rig.device.deliver("def");
        rig.device.notify(SerialDevice::NotifyEvent);
        QCOMPARE(calls, 2);
        QCOMPARE(rig.port.ReadCount(), qint16(3));
    }

    void notificationAfterCloseIsIgnored() {
        Rig rig;
        rig.open();
        rig.port.Close();
        // Stands for a notification that was already on its way when the port closed. It is sent
        // straight to the port, because closing has removed the fake's target. sendEvent does not
        // take ownership, so the event may live on the stack.
        CommNotifyEvent stale(SerialDevice::NotifyEvent);
        QCoreApplication::sendEvent(&rig.port, &stale);
        QVERIFY(rig.statuses.isEmpty());
    }

    // The port closes while its own loop is running. After the handler returns, the loop has to
    // notice this and make no further call with the released id, so CloseComm must be the last
    // entry.
    void handlerClosingThePortEndsTheLoop() {
        Rig rig;
        rig.open();
        rig.port.setOnNotify([&](TSerComm& sender, quint16) {
            char buffer[20];
            sender.Read(buffer, 20);
            sender.Close();
        });
        rig.device.deliver("abc");
        rig.device.notify(SerialDevice::NotifyEvent);
        QCOMPARE(rig.device.calls().last(), QString("CloseComm 1"));
    }

    void destructionClosesThePort() {
        FakeSerialDevice device;
        {
            // The inner block ends the port's life while the device lives on, so its log can still
            // be examined. With NoNotify the port opens without an OnNotify handler.
            TSerComm port(device);
            port.setOnClose([&](TSerComm&) { device.note("OnClose"); });
            port.setNotification(TSerComm::NoNotify);
            port.Open();
            device.clearCalls();
        }
        QCOMPARE(device.calls().first(), QString("OnClose"));
        QCOMPARE(device.calls().last(), QString("CloseComm 1"));
    }
};

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
TORVIK_TEST_MAIN(TestComm)
#include "test_comm.moc"
