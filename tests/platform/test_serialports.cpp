/*
 * Checks how a serial device gets its path, from two sides. stableDevicePath searches a folder of
 * symbolic links for one that leads to a given device, and QtSerialDevice maps COM numbers to
 * paths through an INI file. Every test builds its own tree or settings file in a temporary
 * folder, so it needs no adapter and leaves the real settings alone.
 */
#include "platform/serialport/QtSerialDevice.h"

#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The stable names of serial adapters, and the mapping of COM numbers that the Interface dialog
// writes.
class TestSerialPorts : public QObject {
    Q_OBJECT

private slots:
    void stableNameIsTheLinkToTheDevice();
    void assignedDeviceIsTheNumbersFromThenOn();
    void firstAssignmentMakesTheUsersFolder();
};

void TestSerialPorts::stableNameIsTheLinkToTheDevice() {
    QTemporaryDir dir;
    QDir root(dir.path());
    root.mkpath("dev/serial/by-id");
    // Plain empty files stand in for the device nodes, since only paths and links are looked at.
    for (const char* node : {"dev/ttyUSB0", "dev/ttyUSB1", "dev/ttyACM0"}) {
        QFile f(root.filePath(node));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString links = root.filePath("dev/serial/by-id");
    // Relative targets count from the link's own folder, so ../../ttyUSB1 under dev/serial/by-id
    // means dev/ttyUSB1. The letters and numbers run crosswise, so pairing links with devices by
    // sorted order would fail.
    QVERIFY(QFile::link("../../ttyUSB1", links + "/usb-FTDI_FT232R_B-if00-port0"));
    QVERIFY(QFile::link("../../ttyUSB0", links + "/usb-FTDI_FT232R_A-if00-port0"));
    QVERIFY(QFile::link("../../gone", links + "/usb-broken-link"));

    QCOMPARE(stableDevicePath(root.filePath("dev/ttyUSB0"), links),
             links + "/usb-FTDI_FT232R_A-if00-port0");
    // Matched by the link's target, not by the kernel name in the path given.
    QCOMPARE(stableDevicePath(root.filePath("dev/serial/../ttyUSB1"), links),
             links + "/usb-FTDI_FT232R_B-if00-port0");
    QCOMPARE(stableDevicePath(root.filePath("dev/ttyACM0"), links), root.filePath("dev/ttyACM0"));
    // Neither this path nor the target of usb-broken-link exists. Qt's canonical path is empty for
    // both, so a lookup comparing those without a check for empty would return the broken link.
    QCOMPARE(stableDevicePath("/no/such/device", links), QString("/no/such/device"));
    QCOMPARE(stableDevicePath(root.filePath("dev/ttyUSB0"), root.filePath("no-link-folder")),
             root.filePath("dev/ttyUSB0"));
}

void TestSerialPorts::assignedDeviceIsTheNumbersFromThenOn() {
    QTemporaryDir dir;
    const QString ini = dir.filePath("TORVIK.INI");
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[DEFAULT]\nComPort=2\n\n[Ports]\nCOM1=/dev/ttyACM0\n");
    }
    QtSerialDevice device(ini);
    // COM2 has no entry under [Ports], so the built-in name applies, which counts from zero: COM2
    // is ttyS1.
    QCOMPARE(device.devicePathFor(2), QString("/dev/ttyS1"));
    device.assignDevice(2, "/dev/serial/by-id/usb-X-if00-port0");
    QCOMPARE(device.devicePathFor(2), QString("/dev/serial/by-id/usb-X-if00-port0"));
    QCOMPARE(device.devicePathFor(1), QString("/dev/ttyACM0"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole file is compared: the new key joins the existing [Ports] section, and the lines
    // before it stay as they were.
    QCOMPARE(f.readAll(), QByteArray("[DEFAULT]\nComPort=2\n\n[Ports]\nCOM1=/dev/ttyACM0\n"
                                     "COM2=/dev/serial/by-id/usb-X-if00-port0\n"));
}

// A program installed for all users: the user's settings folder comes with the first mapping.
void TestSerialPorts::firstAssignmentMakesTheUsersFolder() {
    QTemporaryDir dir;
    const QString defaults = dir.filePath("TORVIK.INI");
    const QString ini = dir.filePath("home/.config/TORVIK/TORVIK.INI");
    QtSerialDevice device(ini, defaults);
    device.assignDevice(1, "/dev/ttyUSB0");
    QCOMPARE(device.devicePathFor(1), QString("/dev/ttyUSB0"));
    // Only the bits for others are masked out and must be zero; the group's bits are not checked.
    QCOMPARE(QFileInfo(QFileInfo(ini).path()).permissions() &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
}

TORVIK_TEST_MAIN(TestSerialPorts)
#include "test_serialports.moc"
