/*
 * Drives the main window and its port dialog through a test rig whose serial layer is scripted and
 * records its calls. A test usually scripts the ports present, starts the window, queues a handler
 * for the next dialog, then clicks the COM button and compares the recorded calls, the ini text
 * and the panel. What is set in the rig before the start shapes the window's own opening of the
 * port; what is set afterwards meets the dialog's work. The last test checks the tooltip text
 * alone, from a table.
 */
#include "support/MainWindowRig.h"

#include "platform/Exception.h"
#include "support/TestMain.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// A by-id path is built from the adapter's own identity, so it stays the same when the kernel
// hands out another ttyUSB number. The tests expect this form to be the one stored.
const QString Adapter = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0");
const QString Legacy = QStringLiteral("/dev/ttyS0");

// The order counts: the tests address the list by row, 0 for the legacy port and 1 for the
// adapter. Only the adapter has a device path that differs from its location, which lets a test
// see which of the two names was used.
QList<SerialPortEntry> presentPorts() {
    SerialPortEntry legacy;
    legacy.device = Legacy;
    legacy.location = Legacy;
    legacy.description = QStringLiteral("16550A");
    SerialPortEntry adapter;
    adapter.device = Adapter;
    adapter.location = QStringLiteral("/dev/ttyUSB0");
    adapter.description = QStringLiteral("FT232R USB UART");
    adapter.manufacturer = QStringLiteral("FTDI");
    adapter.serialNumber = QStringLiteral("A1B2C3");
    return {legacy, adapter};
}

// Checks COM `number` and picks the list row `row` (-1: none), then presses OK.
std::function<int(QDialog&)> pick(int number, int row) {
    // Captures by value, because the handler runs later, when pick() has returned and its
    // parameters are gone. The cast is unchecked, so the handler may only be queued for a dialog
    // that is a TSetupWindow.
    return [=](QDialog& d) {
        auto& setup = static_cast<TSetupWindow&>(d);
        // Checking a number can itself move the mark to the device mapped to that number. The row
        // is therefore set afterwards, so that it has the last word.
        setup.portButton(number)->setChecked(true);
        if (row >= 0)
            setup.DeviceList->setCurrentItem(setup.DeviceList->topLevelItem(row));
        return int(QDialog::Accepted);
    };
}

} // namespace

// The Interface dialog's list of present ports, and the COM panel telling which device is open.
class TestPortPicker : public QObject {
    Q_OBJECT

private slots:
    void dialogKeepsItsControlsAndListsThePorts();
    void listMarksTheDeviceOfTheCheckedPort();
    void longNamesShowTheEndThatTellsThemApart();
    void pickingAnAdapterMapsAndOpensIt();
    void newDeviceForTheOpenNumberReopens();
    void pickingTheSameDeviceChangesNothing();
    void mappingThatCannotBeWrittenChangesNothing();
    void failedOpenTellsWhyInTheTooltip();
    void failedStartTellsWhyInTheTooltip();
    void comPanelToolTip_data();
    void comPanelToolTip();
};

// Pins the older controls to their pixel positions, so that the list must find its place beside
// them, then checks what the list shows for each port.
void TestPortPicker::dialogKeepsItsControlsAndListsThePorts() {
    MainWindowRig rig;
    rig.serial.setPresentPorts(presentPorts());
    TMainWindow& w = rig.start();
    TSetupWindow& s = rig.setup;
    QCOMPARE(s.HeadLabel->geometry(), QRect(16, 10, 200, 26));
    QCOMPARE(s.PortGroup->geometry(), QRect(16, 42, 201, 117));
    // The buttons stand 26 pixels apart: COM 1 at y 10, COM 4 at 10 + 3 * 26 = 88, ending at 110
    // within the group's height of 117.
    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(s.portButton(n)->text(), QString("COM %1").arg(n));
        QCOMPARE(s.portButton(n)->geometry(), QRect(24, 10 + (n - 1) * 26, 150, 22));
    }
    QCOMPARE(s.OKBtn->geometry(), QRect(16, 176, 89, 26));
    QCOMPARE(s.CancelBtn->geometry(), QRect(128, 176, 89, 26));
    QVERIFY(s.rect().contains(s.DeviceList->geometry()));
    QVERIFY(!s.DeviceList->geometry().intersects(s.PortGroup->geometry()));

    w.ComButtonClick(); // the fake dialog is cancelled; the list was filled for it
    QCOMPARE(s.DeviceList->topLevelItemCount(), 2);
    const QTreeWidgetItem* adapter = s.DeviceList->topLevelItem(1);
    // The first column drops the by-id directory from the name, while a plain path such as
    // /dev/ttyS0 is shown whole.
    QCOMPARE(adapter->text(0), QString("usb-FTDI_FT232R_A1B2C3-if00-port0"));
    QCOMPARE(s.DeviceList->topLevelItem(0)->text(0), Legacy);
    QCOMPARE(adapter->text(1), QString("FT232R USB UART"));
    QCOMPARE(adapter->text(2), QString("FTDI"));
    QCOMPARE(adapter->text(3), QString("A1B2C3"));
    // The kernel name is in none of the four columns, so the tooltip has to give it.
    QVERIFY(adapter->toolTip(0).contains("/dev/ttyUSB0"));
    QVERIFY(rig.serial.calls().isEmpty());

    // Refreshing must drop rows of ports that are gone, and an empty list has to say so in the
    // hint. The click goes through the button, so its connection is covered as well.
    rig.serial.setPresentPorts({});
    s.RefreshBtn->click();
    QCOMPARE(s.DeviceList->topLevelItemCount(), 0);
    QCOMPARE(s.DeviceHint->text(), QString("No serial port is present."));
}

// Follows the mark as different numbers are checked. A mapping matches a row by its device path
// (COM 1) or by its location (COM 3).
void TestPortPicker::listMarksTheDeviceOfTheCheckedPort() {
    MainWindowRig rig;
    rig.serial.setDevicePath(1, Legacy);
    rig.serial.setDevicePath(3, "/dev/ttyUSB0"); // the adapter under its kernel name
    rig.serial.setPresentPorts(presentPorts());
    rig.start();
    TSetupWindow& s = rig.setup;
    s.RefreshBtnClick();
    QCOMPARE(s.DeviceList->currentItem(), nullptr); // no port checked yet
    s.Port1->setChecked(true);
    QCOMPARE(s.DeviceList->currentItem(), s.DeviceList->topLevelItem(0));
    QCOMPARE(s.DeviceHint->text(), QString("COM 1 is /dev/ttyS0"));
    // COM 2 was given neither of the listed devices, so COM 1's mark has to go; left standing, it
    // would look like a choice made for COM 2.
    s.Port2->setChecked(true);
    QVERIFY(s.DeviceList->selectedItems().isEmpty());
    s.Port3->setChecked(true);
    QCOMPARE(s.DeviceList->currentItem(), s.DeviceList->topLevelItem(1));
    // An empty result means there is nothing to assign: the marked row is the device the number
    // has already.
    QCOMPARE(s.chosenDevice(), QString()); // already COM3's
    s.Port2->setChecked(true);
    // The adapter is still mapped to COM 3 here, and that does not keep it from being chosen for
    // COM 2.
    s.DeviceList->setCurrentItem(s.DeviceList->topLevelItem(1));
    QCOMPARE(s.chosenDevice(), Adapter); // the stable name, not ttyUSB0

    // Picked first, number checked after: the pick stays.
    s.RefreshBtnClick();
    s.DeviceList->setCurrentItem(s.DeviceList->topLevelItem(0));
    // Unlike the mark of COM 1 above, which the dialog set by itself, this row was chosen by hand,
    // so checking another number must not clear it.
    s.Port4->setChecked(true);
    QCOMPARE(s.DeviceList->currentItem(), s.DeviceList->topLevelItem(0));
    QCOMPARE(s.chosenDevice(), Legacy);
}

// Asks the column's delegate for the text and elide mode of each row and shortens the text as the
// view would, so the result can be compared without painting anything.
void TestPortPicker::longNamesShowTheEndThatTellsThemApart() {
    // One two-port adapter: the names differ only in the interface at their end.
    const QString stem = QStringLiteral("/dev/serial/by-id/usb-FTDI_Dual_RS232-HS_FT4ABCDEF-if0");
    QList<SerialPortEntry> ports;
    // The stem ends in "if0", so the two names end in "if00-port0" and "if01-port0" and share
    // everything before that.
    for (const QString& end : {QStringLiteral("0-port0"), QStringLiteral("1-port0")}) {
        SerialPortEntry port;
        port.device = stem + end;
        // The size is read before the entry is appended, which numbers the locations ttyUSB0 and
        // ttyUSB1.
        port.location = QStringLiteral("/dev/ttyUSB%1").arg(ports.size());
        ports << port;
    }
    MainWindowRig rig;
    rig.serial.setDevicePath(2, ports[1].device);
    rig.serial.setPresentPorts(ports);
    rig.start();
    TSetupWindow& s = rig.setup;
    s.RefreshBtnClick();
    s.Port2->setChecked(true);

    auto* delegate = qobject_cast<LeftElidingDelegate*>(s.DeviceList->itemDelegateForColumn(0));
    QVERIFY(delegate);
    const int width = s.DeviceList->header()->sectionSize(0);
    QStringList shown;
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem* item = s.DeviceList->topLevelItem(row);
        QVERIFY(item->toolTip(0).startsWith(ports[row].device + "\n"));
        // The font metrics come from the list widget; the delegate then fills in the text and the
        // elide mode. Without the first step the widths would be measured in some other font.
        QStyleOptionViewItem option;
        option.initFrom(s.DeviceList);
        delegate->initStyleOption(&option, s.DeviceList->model()->index(row, 0));
        // The 18 characters cut off are "/dev/serial/by-id/".
        QCOMPARE(option.text, ports[row].device.mid(18));
        // Guards the checks after the loop: a name that fits is not shortened, and its end would
        // then show whatever the elide mode.
        QVERIFY2(option.fontMetrics.horizontalAdvance(option.text) > width, "name fits anyway");
        shown << option.fontMetrics.elidedText(option.text, option.textElideMode, width);
    }
    QVERIFY2(shown[0].endsWith("if00-port0"), qPrintable(shown[0]));
    QVERIFY2(shown[1].endsWith("if01-port0"), qPrintable(shown[1]));

    // The hint under the list cuts the same way; its tooltip has the whole path.
    QVERIFY2(s.DeviceHint->text().startsWith("COM 2 is "), qPrintable(s.DeviceHint->text()));
    QVERIFY2(s.DeviceHint->text().endsWith("if01-port0"), qPrintable(s.DeviceHint->text()));
    QCOMPARE(s.DeviceHint->toolTip(), "COM 2 is " + ports[1].device);
}

// The plain case from start to end: no port open, COM 2 checked, the adapter's row chosen.
void TestPortPicker::pickingAnAdapterMapsAndOpensIt() {
    MainWindowRig rig;
    rig.serial.setPresentPorts(presentPorts());
    TMainWindow& w = rig.start();
    rig.dialogs.onNextDialog(pick(2, 1));
    w.ComButtonClick();
    // Error queries are left out so that the positions below are fixed: the assignment at 0, the
    // opening at 1. The assignment has to come first, since opening by number needs the device
    // behind it.
    const QStringList calls = rig.serial.callsWithoutErrorQueries();
    QCOMPARE(calls.first(), "AssignDevice 2 " + Adapter);
    QVERIFY(calls.at(1).startsWith("OpenComm COM2:"));
    QVERIFY(w.serComm().Opened());
    QCOMPARE(w.ComPanel->text(), QString("COM2"));
    QCOMPARE(w.ComPanel->toolTip(), "COM2 is " + Adapter);
    QCOMPARE(rig.setup.Port2->toolTip(), Adapter);
    // Only the number is in this text; the path went to the serial layer through AssignDevice.
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=2\n"));
}

// The number stays 1 and only its device changes, so comparing port numbers would not be enough to
// notice that a reopening is due.
void TestPortPicker::newDeviceForTheOpenNumberReopens() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    rig.serial.setDevicePath(1, Legacy);
    rig.serial.setPresentPorts(presentPorts());
    TMainWindow& w = rig.start();
    QCOMPARE(w.ComPanel->toolTip(), "COM1 is " + Legacy);
    // Drops the calls of the start, whose own opening of COM1 would otherwise be found first.
    rig.serial.clearCalls();
    rig.dialogs.onNextDialog(pick(1, 1));
    w.ComButtonClick();
    const QStringList calls = rig.serial.callsWithoutErrorQueries();
    QCOMPARE(calls.first(), "AssignDevice 1 " + Adapter);
    // The old device is closed, then the number opened again on the new one.
    const int closed = int(calls.indexOf("CloseComm 1"));
    // A pattern given to indexOf has to match the whole entry, hence the trailing ".*" for the
    // settings after the colon.
    const int opened = int(calls.indexOf(QRegularExpression("^OpenComm COM1:.*")));
    // Position 0 is the assignment, so a close must come later; a missing close gives -1 and fails
    // here too.
    QVERIFY(closed > 0);
    QVERIFY(opened > closed);
    QVERIFY(w.serComm().Opened());
    QCOMPARE(w.portNumber(), 1);
    QCOMPARE(w.ComPanel->toolTip(), "COM1 is " + Adapter);
}

void TestPortPicker::pickingTheSameDeviceChangesNothing() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    rig.serial.setDevicePath(1, Adapter);
    rig.serial.setPresentPorts(presentPorts());
    TMainWindow& w = rig.start();
    rig.serial.clearCalls();
    rig.dialogs.onNextDialog(pick(1, 1));
    w.ComButtonClick();
    // Looks at the full record, error queries included: accepting the dialog unchanged must not
    // close and reopen a port in use.
    QVERIFY(rig.serial.calls().isEmpty());
    QCOMPARE(rig.ini(), QByteArray("[DEFAULT]\nComPort=1\n"));
}

// The assignment is the first step and it throws, so the steps after it must not have begun: COM1
// stays open and stays the current number.
void TestPortPicker::mappingThatCannotBeWrittenChangesNothing() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    rig.serial.setPresentPorts(presentPorts());
    TMainWindow& w = rig.start();
    rig.serial.clearCalls();
    rig.serial.failNextAssignment("Cannot write the settings file TORVIK.INI: read-only");
    rig.dialogs.onNextDialog(pick(3, 1));
    QVERIFY_THROWS_EXCEPTION(InOutError, w.ComButtonClick());
    // The failed attempt is the only entry, which shows that COM1 was not closed first and opened
    // again.
    QCOMPARE(rig.serial.calls(), QStringList{"AssignDevice 3 " + Adapter});
    QCOMPARE(w.portNumber(), 1);
    QVERIFY(w.serComm().Opened());
    QCOMPARE(w.ComPanel->text(), QString("COM1"));
}

void TestPortPicker::failedOpenTellsWhyInTheTooltip() {
    MainWindowRig rig("[DEFAULT]\nComPort=1\n");
    rig.serial.setPresentPorts(presentPorts());
    TMainWindow& w = rig.start();
    // Scripted after the start, so the failure meets the opening of COM2 and not that of COM1 from
    // the ini.
    rig.serial.scriptOpen(SerialDevice::NotReady,
                          "/dev/ttyUSB0: permission denied (the device belongs to group dialout)");
    rig.dialogs.onNextDialog(pick(2, 1));
    QString shown;
    // Caught by hand because the message is needed below. If nothing is thrown, the text stays
    // empty and the next check fails.
    try {
        w.ComButtonClick();
    } catch (const Exception& e) {
        shown = e.message(); // what the error box shows
    }
    QVERIFY(!shown.isEmpty());
    QCOMPARE(w.ComPanel->text(), QString("COM1")); // as before
    // Text and tooltip differ on purpose: the text names the port in use, the tooltip the one that
    // failed, with its device and the same message the exception carries.
    QCOMPARE(w.ComPanel->toolTip(), "COM2 (" + Adapter + ") could not be opened:\n" + shown);
    QVERIFY(w.ComPanel->toolTip().contains("dialout"));
}

void TestPortPicker::failedStartTellsWhyInTheTooltip() {
    MainWindowRig rig("[DEFAULT]\nComPort=2\n");
    rig.serial.setDevicePath(2, "/dev/ttyUSB0");
    // Scripted before the start, because the window opens the port named in the ini while
    // starting.
    rig.serial.scriptOpen(SerialDevice::NoHardware, "/dev/ttyUSB0: no such device");
    TMainWindow& w = rig.start();
    // -1 stands for no open port; the panel's text is empty to match, and only the tooltip tells
    // what was tried.
    QCOMPARE(w.portNumber(), -1);
    QCOMPARE(w.ComPanel->text(), QString());
    QCOMPARE(w.ComPanel->toolTip(),
             QString("COM2 (/dev/ttyUSB0) could not be opened:\nMissing Hardware.\n"
                     "/dev/ttyUSB0: no such device"));
    QVERIFY(rig.dialogs.asked().isEmpty()); // still no box at start-up
}

// Three forms: no failure gives "is", a failure puts the device in parentheses, and without a
// device the parentheses are left out too.
void TestPortPicker::comPanelToolTip_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("tip");
    QTest::newRow("open") << 3 << "/dev/ttyS2"
                          << ""
                          << "COM3 is /dev/ttyS2";
    QTest::newRow("failed") << 3 << "/dev/ttyS2"
                            << "Device already open."
                            << "COM3 (/dev/ttyS2) could not be opened:\nDevice already open.";
    QTest::newRow("no device behind the number") << 0 << ""
                                                 << "Bad COM-ID-String."
                                                 << "COM0 could not be opened:\nBad COM-ID-String.";
}

void TestPortPicker::comPanelToolTip() {
    QFETCH(int, number);
    QFETCH(QString, device);
    QFETCH(QString, failure);
    QFETCH(QString, tip);
    // The leading :: is needed: inside the class the bare name finds this slot, which takes no
    // arguments, and hides the free function.
    QCOMPARE(::comPanelToolTip(number, device, failure), tip);
}

// A class with Q_OBJECT that is defined in a .cpp needs its moc output included in the same file,
// after the class.
TORVIK_TEST_MAIN(TestPortPicker)
#include "test_portpicker.moc"
