#pragma once

#include "platform/SerialDevice.h"

#include <QDialog>
#include <QList>
#include <QStyledItemDelegate>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The COM port dialog; the main window reads and sets its radio buttons. Beside them, the serial
// ports the system has now: one picked there becomes the device of the checked COM number.
class TSetupWindow : public QDialog {
    Q_OBJECT

public:
    explicit TSetupWindow(QWidget* parent = nullptr);

    QLabel* HeadLabel;
    QGroupBox* PortGroup;
    QRadioButton* Port1;
    QRadioButton* Port2;
    QRadioButton* Port3;
    QRadioButton* Port4;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    QLabel* DeviceLabel;
    QTreeWidget* DeviceList; // device, description, maker, serial number
    QPushButton* RefreshBtn;
    QLabel* DeviceHint; // which device the checked COM number is now

    // 1 to 4 for the checked button, 0 when none is checked.
    int checkedPort() const;
    void checkPort(int number);
    QRadioButton* portButton(int number) const;

    // Where the ports and the COM numbers' devices come from; without it the list stays empty.
    void setSerialDevice(SerialDevice* device) { device_ = device; }
    // Lists the ports present now and marks the one the checked COM number stands for.
    void RefreshBtnClick();
    // The device picked for the checked COM number, when that number does not stand for it
    // already; empty otherwise (nothing picked, no number checked, or no change).
    QString chosenDevice() const;

private:
    void showAssignedDevice();

    QButtonGroup* ports_;
    SerialDevice* device_ = nullptr;
    QList<SerialPortEntry> present_;
    bool marking_ = false; // the selection is being set to the checked number's device
    bool picked_ = false;  // the user has picked a port since the list was filled
};

// A device as the port list shows it: a stable name without the folder all such names share
// (/dev/serial/by-id/), which tells nothing apart; any other path as it is.
QString listedDeviceName(const QString& device);

// Cuts what does not fit at the left: the end of a device name (serial number, interface) is what
// tells two adapters apart.
class LeftElidingDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// The COM panel's tooltip: which device the port is, and after a failed open why it failed (the
// error box's message).
QString comPanelToolTip(int number, const QString& device, const QString& failure = QString());
