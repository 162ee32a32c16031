/*
 * Checks how the port option and the configured port number together settle on a COM number, a
 * device name or an error, and how found ports are listed as text. The choice rows differ by
 * platform, since Windows takes names such as COM10 that are refused elsewhere.
 */
#include "recorder/PortChoice.h"

#include "support/TestMain.h"

class TestPortChoice : public QObject {
    Q_OBJECT

private slots:
    void choices_data();
    void choices();
    void listedAsTheDialogListsThem();
};

void TestPortChoice::choices_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("configured");
    QTest::addColumn<int>("comNumber");
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<QString>("error"); // part of it

    // An empty option falls back to the configured number.
    QTest::newRow("TORVIK's port") << "" << 3 << 3 << ""
                                   << "";
    QTest::newRow("none configured") << "" << -1 << 0 << ""
                                     << "name one with --port";
    // Both -1 and 0 count as no configured port, and the choice then carries an error with COM
    // number 0.
    QTest::newRow("a stored 0 is none") << "" << 0 << 0 << ""
                                        << "TORVIK has none";
    QTest::newRow("a COM number") << "COM2" << 3 << 2 << ""
                                  << "";
    // Nothing is configured in this row, so the 4 can only come from the option.
    QTest::newRow("in any case, with a colon") << "com4:" << -1 << 4 << ""
                                               << "";
    // A bad name is an error even though port 3 is configured; there is no quiet fallback.
    QTest::newRow("COM0") << "COM0" << 3 << 0 << ""
                          << "COM1 to COM9";
#ifdef Q_OS_WIN
    // Windows's own names: a port past COM9 and the device path are given as they stand.
    QTest::newRow("COM10") << "COM10" << 3 << 1 << "COM10"
                           << "";
    QTest::newRow("a device path") << "\\\\.\\COM12" << -1 << 1 << "\\\\.\\COM12"
                                   << "";
#else
    QTest::newRow("COM10") << "COM10" << 3 << 0 << ""
                           << "COM1 to COM9";
    // A device given by name takes COM number 1 whatever is configured, here 3, and the name
    // travels in pinnedDevice.
    QTest::newRow("a device") << "/dev/ttyUSB0" << 3 << 1 << "/dev/ttyUSB0"
                              << "";
    QTest::newRow("a stable name") << "/dev/serial/by-id/usb-FTDI_A1-if00-port0" << -1 << 1
                                   << "/dev/serial/by-id/usb-FTDI_A1-if00-port0"
                                   << "";
    // Only a name without a slash gets /dev/ in front; the next row keeps its path as typed.
    QTest::newRow("a bare device name is in /dev") << "ttyACM0" << -1 << 1 << "/dev/ttyACM0"
                                                   << "";
    QTest::newRow("a relative path stays") << "./meter" << -1 << 1 << "./meter"
                                           << "";
#endif
}

void TestPortChoice::choices() {
    QFETCH(QString, option);
    QFETCH(int, configured);
    QFETCH(QString, error);
    const PortChoice choice = PortChoice::from(option, configured);
    QTEST(choice.comNumber, "comNumber");
    QTEST(choice.pinnedDevice, "pinned");
    // Any text contains the empty string, so a row without an expected error must check for
    // emptiness instead, or an unexpected error would pass.
    QVERIFY2(error.isEmpty() ? choice.error.isEmpty() : choice.error.contains(error),
             qPrintable(choice.error));
}

void TestPortChoice::listedAsTheDialogListsThem() {
    SerialPortEntry adapter;
    adapter.device = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0";
    adapter.location = "/dev/ttyUSB0";
    adapter.description = "FT232R USB UART";
    adapter.manufacturer = "FTDI";
    adapter.serialNumber = "A1";
    // Two numbers on one device are listed together, as "COM1, COM3".
    adapter.comNumbers = {1, 3};
    SerialPortEntry plain;
    // With device and location the same, the name is printed once, without the " = " part, and the
    // empty details leave no stray commas.
    plain.device = plain.location = "/dev/ttyS0";
    QCOMPARE(portListLines({adapter, plain}),
             (QStringList{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1-if00-port0 = "
                          "/dev/ttyUSB0: FT232R USB UART, FTDI, serial number A1 (TORVIK's COM1, "
                          "COM3)",
                          "/dev/ttyS0"}));
}

TORVIK_TEST_MAIN(TestPortChoice)
#include "test_portchoice.moc"
