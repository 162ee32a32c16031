#pragma once

#include "platform/SerialDevice.h"

#include <map>
#include <memory>
#include <vector>

// The name under /dev/serial/by-id (or `linkFolder`) that links to `location`, which survives
// a replug that gives the adapter another ttyUSB number; `location` itself where there is none.
QString stableDevicePath(const QString& location,
                         const QString& linkFolder = QStringLiteral("/dev/serial/by-id"));

// The serial ports of the system through QSerialPort. "COMn:" is the device named by key "COMn"
// of section "Ports" in the settings file (COM1=/dev/ttyUSB0), or in its file of defaults when it
// lacks the key, else /dev/ttyS(n-1) on Unix and COMn on Windows.
//
// A device that goes away while open (adapter unplugged, the other side of a pseudo-terminal
// closed) is closed at its first error; its id stays valid, reads bring nothing, and each write
// tries to open the same device again with the line settings it had.
class QtSerialDevice : public SerialDevice {
public:
    explicit QtSerialDevice(QString iniPath, QString defaultsIniPath = QString());
    ~QtSerialDevice() override;

    qint16 openComm(const QString& identifier, quint16 inQueue, quint16 outQueue) override;
    qint16 getCommState(qint16 id, DCB& dcb) override;
    qint16 setCommState(const DCB& dcb) override;
    void setCommEventMask(qint16 id, quint16 mask) override;
    quint16 getCommEventMask(qint16 id, quint16 mask) override;
    bool enableCommNotification(qint16 id, QObject* target, qint16 receiveThreshold,
                                qint16 transmitThreshold) override;
    void setArrivalWake(qint16 id, quint16 characters, char lineEnd) override;
    qint16 escapeCommFunction(qint16 id, Escape function) override;
    qint16 readComm(qint16 id, char* buffer, quint16 count) override;
    qint16 writeComm(qint16 id, const char* buffer, quint16 count) override;
    qint16 getCommError(qint16 id, TComStat& stat) override;
    qint16 closeComm(qint16 id) override;
    QString lastOpenFailureDetail() const override { return lastOpenFailureDetail_; }
    quint32 reopenCount(qint16 id) const override;
    QString devicePathFor(int comNumber) const override;
    // For the life of this object "COMn:" stands for `device`, whatever the settings file says;
    // nothing is written there.
    void pinDevice(int comNumber, const QString& device) { pinned_[comNumber] = device; }
    // QSerialPortInfo's list, each with its stable name.
    QList<SerialPortEntry> presentPorts() const override;
    // Writes "COMn=device" to section "Ports" of the settings file.
    void assignDevice(int comNumber, const QString& device) override;

    // The path that id was opened on; empty for an unknown id.
    QString devicePath(qint16 id) const;
    // False while the device behind id is away (closed after it failed) and for unknown ids.
    bool isAttached(qint16 id) const;

private:
    class Port;
    Port* port(qint16 id) const;

    QString iniPath_;
    QString defaultsIniPath_;
    std::map<int, QString> pinned_;
    std::map<qint16, std::unique_ptr<Port>> ports_;
    // Closed from inside their own notification; freed at a later close or with the device.
    std::vector<std::unique_ptr<Port>> retired_;
    QString lastOpenFailureDetail_;
};
