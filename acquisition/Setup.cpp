/*
 * Builds the COM port dialog and links two choices: a COM number from 1 to 4 and a serial device
 * from the list of ports present. RefreshBtnClick() fills the list, and showAssignedDevice() marks
 * the device of the checked number unless the user has picked another. chosenDevice() then reports
 * a pick that would change the assignment; nothing here stores it. The rows of DeviceList and the
 * entries of present_ share their indexes, so both must be filled together and in the same order.
 */
#include "acquisition/Setup.h"

#include "ui/Placement.h"
#include "ui/UiStyle.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

TSetupWindow::TSetupWindow(QWidget* parent) : QDialog(parent) {
    ui::setUpFixedDialog(*this, QStringLiteral("Setup"), QSize(689, 217));
    setFont(ui::arialPixels(13));

    HeadLabel = new QLabel(QStringLiteral("COM - PORT:"), this);
    HeadLabel->setFont(ui::arialPixels(21, true));
    HeadLabel->setStyleSheet(QStringLiteral("color: blue"));
    HeadLabel->setGeometry(16, 10, 200, 26);

    PortGroup = new QGroupBox(this);
    PortGroup->setGeometry(16, 42, 201, 117);
    ports_ = new QButtonGroup(this);
    QRadioButton** buttons[] = {&Port1, &Port2, &Port3, &Port4};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(QStringLiteral("COM %1").arg(i + 1), PortGroup);
        button->setGeometry(24, 10 + i * 26, 150, 22);
        // The button's id is its COM number, which checkedPort() and portButton() rely on: i = 0
        // gives COM 1 with id 1.
        ports_->addButton(button, i + 1);
        *buttons[i] = button;
    }

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setGeometry(16, 176, 89, 26);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setGeometry(128, 176, 89, 26);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    DeviceLabel =
        new QLabel(QStringLiteral("Device of the checked port (serial ports present):"), this);
    DeviceLabel->setGeometry(241, 16, 432, 20);
    DeviceList = new QTreeWidget(this);
    DeviceList->setGeometry(241, 42, 432, 117);
    DeviceList->setRootIsDecorated(false);
    DeviceList->setSelectionMode(QAbstractItemView::SingleSelection);
    DeviceList->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Description"),
                                 QStringLiteral("Maker"), QStringLiteral("Serial number")});
    DeviceList->setTextElideMode(Qt::ElideMiddle);
    // The view does not take ownership of a delegate; the list as its parent deletes it. The other
    // columns keep the middle elision set above.
    DeviceList->setItemDelegateForColumn(0, new LeftElidingDelegate(DeviceList));
    DeviceList->header()->resizeSection(0, 190);
    DeviceList->header()->resizeSection(1, 100);
    DeviceList->header()->resizeSection(2, 60);
    RefreshBtn = new QPushButton(QStringLiteral("Refresh"), this);
    RefreshBtn->setGeometry(241, 176, 89, 26);
    DeviceHint = new QLabel(this);
    DeviceHint->setGeometry(340, 176, 333, 26);
    // Keeps a device path from being read as rich text.
    DeviceHint->setTextFormat(Qt::PlainText);

    connect(RefreshBtn, &QPushButton::clicked, this, &TSetupWindow::RefreshBtnClick);
    connect(DeviceList, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Only a selection change from outside the code counts as a pick; marking_ is true while
        // the code changes the selection itself.
        if (!marking_)
            picked_ = true;
    });
    connect(ports_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Changing the checked button toggles two ids, the old one off and the new one on; only
        // the second needs an update.
        if (checked)
            showAssignedDevice();
    });
}

int TSetupWindow::checkedPort() const {
    // checkedId() is -1 when no button is checked, which becomes 0 here.
    return qMax(0, ports_->checkedId());
}

void TSetupWindow::checkPort(int number) {
    if (QRadioButton* button = portButton(number))
        button->setChecked(true);
}

QRadioButton* TSetupWindow::portButton(int number) const {
    return qobject_cast<QRadioButton*>(ports_->button(number));
}

void TSetupWindow::RefreshBtnClick() {
    // Without a serial device the list is empty, and the hint then says that no port is present.
    present_ = device_ ? device_->presentPorts() : QList<SerialPortEntry>();
    // Clearing can change the selection, which must not pass for a pick. An earlier pick is
    // forgotten, so the assigned device is marked again below.
    marking_ = true;
    DeviceList->clear();
    marking_ = false;
    picked_ = false;
    for (const SerialPortEntry& port : present_) {
        auto* item =
            new QTreeWidgetItem(DeviceList, {listedDeviceName(port.device), port.description,
                                             port.manufacturer, port.serialNumber});
        // The second line appears only when the device name and its location differ, as with a
        // stable name that links to another path.
        item->setToolTip(0, port.device == port.location
                                ? port.device
                                : port.device + QStringLiteral("\n= ") + port.location);
    }
    if (device_) {
        for (int n = 1; n <= 4; ++n)
            portButton(n)->setToolTip(device_->devicePathFor(n));
    }
    showAssignedDevice();
}

void TSetupWindow::showAssignedDevice() {
    const int number = checkedPort();
    // A port the user picked stays picked when the number is checked after it.
    if (!picked_) {
        marking_ = true;
        DeviceList->clearSelection();
        DeviceList->setCurrentItem(nullptr);
        for (int row = 0; row < present_.size(); ++row) {
            // The first port that carries the number is marked. If none does, the list stays
            // without a selection, though the hint still gives the path assigned to the number.
            if (number != 0 && present_[row].comNumbers.contains(number)) {
                DeviceList->setCurrentItem(DeviceList->topLevelItem(row));
                break;
            }
        }
        marking_ = false;
    }
    QString hint;
    QString shown;
    if (present_.isEmpty()) {
        hint = shown = QStringLiteral("No serial port is present.");
    } else if (number != 0 && device_) {
        // A by-id name is long; the label shows its end, which tells adapters apart, and its
        // tooltip the whole.
        const QString device = device_->devicePathFor(number);
        const QString lead = QStringLiteral("COM %1 is ").arg(number);
        const QFontMetrics metrics = DeviceHint->fontMetrics();
        hint = lead + device;
        // The path gets what the lead leaves free: with a lead 60 pixels wide in the 333 pixel
        // label, 273 remain.
        shown = lead + metrics.elidedText(device, Qt::ElideLeft,
                                          DeviceHint->width() - metrics.horizontalAdvance(lead));
    }
    DeviceHint->setText(shown);
    DeviceHint->setToolTip(hint);
}

QString TSetupWindow::chosenDevice() const {
    const int number = checkedPort();
    const QList<QTreeWidgetItem*> selected = DeviceList->selectedItems();
    if (number == 0 || selected.isEmpty())
        return {};
    const int row = DeviceList->indexOfTopLevelItem(selected.first());
    // With COM 2 checked, a picked port whose comNumbers hold only 3 is returned; one that already
    // holds 2 gives an empty string, as there is nothing to change.
    if (row < 0 || row >= present_.size() || present_[row].comNumbers.contains(number))
        return {};
    return present_[row].device;
}

QString listedDeviceName(const QString& device) {
    static const QString stableNames = QStringLiteral("/dev/serial/by-id/");
    // "/dev/serial/by-id/usb-A" becomes "usb-A". The size test keeps the bare folder path from
    // becoming an empty name.
    if (device.startsWith(stableNames) && device.size() > stableNames.size())
        return device.mid(stableNames.size());
    return device;
}

void LeftElidingDelegate::initStyleOption(QStyleOptionViewItem* option,
                                          const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Set after the base call, so that nothing done there can replace it.
    option->textElideMode = Qt::ElideLeft;
}

// For number 1 and device "/dev/ttyS0" this gives "COM1 is /dev/ttyS0", or with a failure "COM1
// (/dev/ttyS0) could not be opened:" and the reason on the next line. An empty failure means no
// failure.
QString comPanelToolTip(int number, const QString& device, const QString& failure) {
    const QString port = QStringLiteral("COM%1").arg(number);
    if (failure.isEmpty())
        return device.isEmpty() ? port : port + QStringLiteral(" is ") + device;
    const QString named = device.isEmpty() ? port : port + QStringLiteral(" (") + device + ')';
    return named + QStringLiteral(" could not be opened:\n") + failure;
}
