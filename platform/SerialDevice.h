#pragma once

#include <QEvent>
#include <QList>
#include <QString>
#include <QtGlobal>

class QObject;

// The line settings block of a port, read and written as a whole.
struct DCB {
    // Bits of Flags.
    static constexpr quint16 fBinary = 0x0001;
    static constexpr quint16 fRtsDisable = 0x0002;
    static constexpr quint16 fParity = 0x0004;
    static constexpr quint16 fOutxCtsFlow = 0x0008;
    static constexpr quint16 fOutxDsrFlow = 0x0010;
    static constexpr quint16 fDtrDisable = 0x0080;
    static constexpr quint16 fOutX = 0x0100;
    static constexpr quint16 fInX = 0x0200;
    static constexpr quint16 fPeChar = 0x0400;
    static constexpr quint16 fNull = 0x0800;
    static constexpr quint16 fChEvt = 0x1000;
    static constexpr quint16 fDtrflow = 0x2000;
    static constexpr quint16 fRtsflow = 0x4000;

    qint16 Id = 0;
    quint16 BaudRate = 9600; // bits per second; 57600 fits as 0xE100
    quint8 ByteSize = 8;     // 5 to 8
    quint8 Parity = 0;       // 0 none, 1 odd, 2 even, 3 mark, 4 space
    quint8 StopBits = 0;     // 0 one, 1 one and a half, 2 two
    quint16 RlsTimeout = 0;
    quint16 CtsTimeout = 0;
    quint16 DsrTimeout = 0;
    quint16 Flags = fBinary;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    quint16 XonLim = 0;
    quint16 XoffLim = 0;
    char PeChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    quint16 TxDelay = 0;
};

// The status record that the error query fills.
struct TComStat {
    quint8 Status = 0;
    quint16 cbInQue = 0;  // bytes waiting in the receive queue
    quint16 cbOutQue = 0; // bytes waiting in the transmit queue
};

// Posted to the notification target of a port; code() holds SerialDevice::NotifyReceive,
// NotifyTransmit and NotifyEvent bits.
class CommNotifyEvent : public QEvent {
public:
    explicit CommNotifyEvent(quint16 code) : QEvent(eventType()), code_(code) {}
    quint16 code() const { return code_; }

    static QEvent::Type eventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    quint16 code_;
};

// A serial port that the system has at the moment.
struct SerialPortEntry {
    QString device;   // the path to give a COM number: a stable name where the system has one
    QString location; // the device node itself, such as /dev/ttyUSB0
    QString description;
    QString manufacturer;
    QString serialNumber;
    QList<int> comNumbers; // those of COM1 to COM9 that stand for this port now
};

// The serial ports as the port component drives them: a port is opened by its identifier
// "COM1:" to "COM9:" and then addressed by the id that the open returned.
class SerialDevice {
public:
    // Negative results of openComm.
    static constexpr qint16 BadId = -1;         // identifier names no port
    static constexpr qint16 AlreadyOpen = -2;   // this or another program holds the device
    static constexpr qint16 NotReady = -3;      // device there but cannot be opened
    static constexpr qint16 NoMemory = -4;      // queues cannot be allocated
    static constexpr qint16 DefaultsWrong = -5; // default parameters wrong
    static constexpr qint16 NoHardware = -10;   // no device behind the identifier
    static constexpr qint16 BadByteSize = -11;
    static constexpr qint16 BadBaudRate = -12;

    // Notification codes.
    static constexpr quint16 NotifyReceive = 1;  // receive queue reached its threshold
    static constexpr quint16 NotifyTransmit = 2; // transmit queue fell below its threshold
    static constexpr quint16 NotifyEvent = 4;    // an event of the event mask occurred

    // Event mask bit.
    static constexpr quint16 EventRxChar = 1; // a character was received

    // Functions of escapeCommFunction.
    enum Escape : quint16 { SetXoff = 1, SetXon, SetRts, ClrRts, SetDtr, ClrDtr, ResetDev };

    // Error bits of getCommError (beyond 0 = none, only passed on).
    static constexpr quint16 ErrorTxFull = 0x0100;
    static constexpr quint16 ErrorIo = 0x0400; // the device went away

    virtual ~SerialDevice() = default;

    // An id of 0 or more, or one of the negative codes above.
    virtual qint16 openComm(const QString& identifier, quint16 inQueue, quint16 outQueue) = 0;
    // 0 on success.
    virtual qint16 getCommState(qint16 id, DCB& dcb) = 0;
    // Takes the id from dcb.Id; 0 on success, anything else is failure.
    virtual qint16 setCommState(const DCB& dcb) = 0;
    // Selects the events to record; clears those recorded so far.
    virtual void setCommEventMask(qint16 id, quint16 mask) = 0;
    // Returns the recorded events of mask and clears them.
    virtual quint16 getCommEventMask(qint16 id, quint16 mask) = 0;
    // Afterwards CommNotifyEvents are posted to target through the event loop; a null target
    // disables them. A threshold of -1 means none. False on failure.
    virtual bool enableCommNotification(qint16 id, QObject* target, qint16 receiveThreshold,
                                        qint16 transmitThreshold) = 0;
    // 0 on success.
    virtual qint16 escapeCommFunction(qint16 id, Escape function) = 0;
    // Never waits: at most count bytes from the receive queue; negative on error.
    virtual qint16 readComm(qint16 id, char* buffer, quint16 count) = 0;
    // Queues bytes for sending; the number accepted.
    virtual qint16 writeComm(qint16 id, const char* buffer, quint16 count) = 0;
    // The pending error bits (0 = none), cleared by the call; fills stat.
    virtual qint16 getCommError(qint16 id, TComStat& stat) = 0;
    // 0 on success.
    virtual qint16 closeComm(qint16 id) = 0;

    // One line on why the last openComm failed, naming the device ("/dev/ttyUSB0: permission
    // denied"), or empty when the code says it all.
    virtual QString lastOpenFailureDetail() const = 0;
    // The device behind "COMn:", for showing to the user.
    virtual QString devicePathFor(int comNumber) const = 0;

    // When the program next needs to hear of arrivals: once `characters` more have come, or, with
    // `characters` 0, once `lineEnd` has come (whatever follows it waits for a later read). The
    // device is asleep until then, where a notification each character would wake the program
    // as often as the meter sends one. Leaving a line-end wait makes what it held back readable at
    // once, in order. A device that cannot hold arrivals back reports each one, as by default.
    virtual void setArrivalWake(qint16 id, quint16 characters, char lineEnd) {
        Q_UNUSED(id);
        Q_UNUSED(characters);
        Q_UNUSED(lineEnd);
    }

    // Times the device behind id went away and was opened again by itself since its openComm;
    // 0 for a device that never reopens on its own.
    virtual quint32 reopenCount(qint16 id) const {
        Q_UNUSED(id);
        return 0;
    }

    // The serial ports present now, in the system's order.
    virtual QList<SerialPortEntry> presentPorts() const = 0;
    // From the next openComm on, and in later runs, "COMn:" stands for `device`. Raises
    // InOutError when that cannot be kept.
    virtual void assignDevice(int comNumber, const QString& device) = 0;
};
