#include "platform/serialport/QtSerialDevice.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <termios.h>
#endif

namespace {

QString lowerFirst(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return text;
}

// Pseudo-terminal slaves (majors 136 to 143 on Linux) have no line: the kernel keeps them at
// 8 data bits without parity and they have no modem lines, so there is nothing to set.
bool isPseudoTerminal(const QSerialPort& serial) {
#ifdef Q_OS_LINUX
    struct stat st {};
    if (::fstat(serial.handle(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const unsigned int maj = major(st.st_rdev);
    return maj >= 136 && maj <= 143;
#else
    Q_UNUSED(serial);
    return false;
#endif
}

// A ttyS that the kernel reserved but found no chip for opens, then refuses every line
// operation with EIO.
bool hasNoChipBehind(const QSerialPort& serial) {
#ifdef Q_OS_LINUX
    int lines = 0;
    return ::ioctl(serial.handle(), TIOCMGET, &lines) == -1 && errno == EIO;
#else
    Q_UNUSED(serial);
    return false;
#endif
}

bool deviceNodeExists(const QString& path) {
#ifdef Q_OS_UNIX
    return QFileInfo::exists(path);
#else
    Q_UNUSED(path);
    return true; // "COMn" names no file; let the open tell
#endif
}

// The reason a device that exists cannot be opened for lack of rights, or empty.
QString permissionProblem(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), R_OK | W_OK) == 0 || errno != EACCES)
        return {};
    QString reason = path + QStringLiteral(": permission denied");
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (const group* g = ::getgrgid(st.st_gid))
            reason += QStringLiteral(" (the device belongs to group %1)")
                          .arg(QString::fromLocal8Bit(g->gr_name));
    }
    return reason;
#else
    Q_UNUSED(path);
    return {};
#endif
}

qint16 openFailureCode(QSerialPort::SerialPortError error, const QString& path,
                       const QString& reason, QString* detail) {
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        *detail = path + QStringLiteral(": no such device");
        return SerialDevice::NoHardware;
    case QSerialPort::PermissionError: // lock file held, or opened exclusively
    case QSerialPort::OpenError:
        return SerialDevice::AlreadyOpen;
    case QSerialPort::ResourceError: // EIO: a port without its chip behind it
        *detail = path + QStringLiteral(": ") + lowerFirst(reason);
        return SerialDevice::NoHardware;
    case QSerialPort::UnsupportedOperationError:
        *detail = path + QStringLiteral(": not a serial device");
        return SerialDevice::NotReady;
    default:
        *detail = path + QStringLiteral(": ") + lowerFirst(reason);
#ifdef Q_OS_UNIX
        // ENXIO comes through only as its text: a ttyS number with no port registered.
        if (reason == qt_error_string(ENXIO))
            return SerialDevice::NoHardware;
#endif
        return SerialDevice::NotReady;
    }
}

QSerialPort::Parity parityOf(quint8 code) {
    switch (code) {
    case 1:
        return QSerialPort::OddParity;
    case 2:
        return QSerialPort::EvenParity;
    case 3:
        return QSerialPort::MarkParity;
    case 4:
        return QSerialPort::SpaceParity;
    default:
        return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits stopBitsOf(quint8 code) {
    switch (code) {
    case 1:
        return QSerialPort::OneAndHalfStop;
    case 2:
        return QSerialPort::TwoStop;
    default:
        return QSerialPort::OneStop;
    }
}

quint16 clampedCount(qint64 n) {
    return static_cast<quint16>(std::clamp<qint64>(n, 0, 0xFFFF));
}

} // namespace

class QtSerialDevice::Port : public QObject {
public:
    Port(QString path, QString canonicalPath, quint16 inQueue, quint16 outQueue)
        : path(std::move(path)), canonicalPath(std::move(canonicalPath)), inQueue(inQueue),
          outQueue(outQueue) {
        serial.setPortName(this->path);
        connect(&serial, &QSerialPort::readyRead, this, [this] {
            if (eventMask & EventRxChar)
                events |= EventRxChar;
            notifyFromNotifier();
        });
        connect(&serial, &QSerialPort::bytesWritten, this, [this] {
            if (transmitThreshold >= 0 && serial.bytesToWrite() < transmitThreshold) {
                transmitLow = true;
                scheduleNotify();
            }
        });
        connect(&serial, &QSerialPort::errorOccurred, this,
                [this](QSerialPort::SerialPortError error) {
                    if (error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
                        error == QSerialPort::ResourceError)
                        deviceFailed();
                });
    }

    ~Port() override {
        serial.disconnect(this);
        serial.close();
    }

    // After each successful open of serial.
    void attached() {
#ifdef Q_OS_LINUX
        lineKnown = false;
#endif
        lost = false;
        pty = isPseudoTerminal(serial);
        serial.setReadBufferSize(inQueue);
    }

    DCB currentSettings() const {
        DCB dcb;
        dcb.BaudRate = static_cast<quint16>(std::clamp<qint32>(serial.baudRate(), 0, 0xFFFF));
        dcb.ByteSize = static_cast<quint8>(serial.dataBits());
        switch (serial.parity()) {
        case QSerialPort::OddParity:
            dcb.Parity = 1;
            break;
        case QSerialPort::EvenParity:
            dcb.Parity = 2;
            break;
        case QSerialPort::MarkParity:
            dcb.Parity = 3;
            break;
        case QSerialPort::SpaceParity:
            dcb.Parity = 4;
            break;
        default:
            dcb.Parity = 0;
            break;
        }
        dcb.StopBits = serial.stopBits() == QSerialPort::TwoStop          ? 2
                       : serial.stopBits() == QSerialPort::OneAndHalfStop ? 1
                                                                          : 0;
        if (serial.flowControl() == QSerialPort::HardwareControl)
            dcb.Flags |= DCB::fOutxCtsFlow | DCB::fRtsflow;
        else if (serial.flowControl() == QSerialPort::SoftwareControl)
            dcb.Flags |= DCB::fOutX | DCB::fInX;
        return dcb;
    }

    bool setState(const DCB& dcb) {
        if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > 4 ||
            dcb.StopBits > 2)
            return false;
        state = dcb;
        dataMask = static_cast<char>(0xFF >> (8 - dcb.ByteSize));
        dtr = !(dcb.Flags & DCB::fDtrDisable);
        rts = !(dcb.Flags & DCB::fRtsDisable);
        if (lost)
            return true; // an absent device gets them when it is back
        const bool ok = configure();
        applyWake();
        return ok;
    }

    void setWake(quint16 characters, char lineEnd) {
        wakeCharacters = characters;
        wakeLineEnd = lineEnd;
        applyWake();
    }

    // What has arrived and not been read: what a line-end wait held back comes first.
    qint64 waiting() const {
        return heldBack.size() + serial.bytesAvailable();
    }

    qint64 read(char* buffer, qint64 count) {
        qint64 n = std::min<qint64>(count, heldBack.size());
        if (n > 0) {
            memcpy(buffer, heldBack.constData(), size_t(n));
            heldBack.remove(0, n);
        }
        if (n < count) {
            const qint64 more = serial.read(buffer + n, count - n);
            if (more < 0)
                return n > 0 ? n : -1;
            n += more;
        }
        return n;
    }

    bool setDtr(bool on) {
        dtr = on;
        return lost || pty || serial.setDataTerminalReady(on);
    }

    bool setRts(bool on) {
        rts = on;
        return lost || pty || serial.setRequestToSend(on);
    }

    // The device is back: the same path opened again, with the line as it was.
    bool reattach() {
        if (serial.isOpen())
            serial.close();
        if (!deviceNodeExists(path) || !serial.open(QIODevice::ReadWrite)) {
            serial.clearError();
            return false;
        }
        if (!isPseudoTerminal(serial) && hasNoChipBehind(serial)) {
            serial.close();
            serial.clearError();
            return false;
        }
        attached();
        configure();
        applyWake();
        ++reopenings;
        events = 0;
        if (waiting() > 0)
            scheduleNotify();
        return true;
    }

    void scheduleNotify() {
        if (!target || notifyQueued || !QCoreApplication::instance())
            return;
        notifyQueued = true;
        // Delivered from the event loop, never from inside the caller, and with a context that
        // outlives this port: the handler may close the port while it runs.
        QPointer<Port> self(this);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->deliverNotify();
            },
            Qt::QueuedConnection);
    }

    // Arrivals are handed on from QSerialPort's own notifier, not through a posted event: at
    // 1200 baud each character comes on its own, and a posted event each would double the
    // wake-ups of a reading. QSerialPort does not report what arrives while its readyRead is
    // still running (a modal box in the handler), so that is handed on afterwards from the event
    // loop, as a notification arriving then would be.
    void notifyFromNotifier() {
        if (!target || notifyQueued || delivering)
            return scheduleNotify(); // nothing to hand on now, or not from here
        const qint64 before = waiting();
        delivering = true;
        readWhileDelivering = 0;
        deliverNotify();
        delivering = false;
        if (retired || lost || !serial.isOpen())
            return;
        const qint64 left = waiting();
        if (left > 0 && left + readWhileDelivering > before) {
            if (eventMask & EventRxChar)
                events |= EventRxChar;
            scheduleNotify();
        }
    }

    // What the device took of `count` bytes, or -1. On Unix the bytes go to the device at once:
    // QSerialPort would queue them and write them from its notifier in a later pass of the event
    // loop, and take one more pass to report them written, three wake-ups of the loop for a
    // one-byte request. The terminal is non-blocking; what it has no room for is not taken.
    qint64 write(const char* bytes, qint64 count) {
#ifdef Q_OS_UNIX
        for (;;) {
            const ssize_t n = ::write(serial.handle(), bytes, size_t(count));
            if (n >= 0) {
                // Nothing waits in QSerialPort's queue; the transmit side is low at once.
                if (n > 0 && transmitThreshold >= 0) {
                    transmitLow = true;
                    scheduleNotify();
                }
                return n;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return 0;
            deviceFailed();
            return 0;
        }
#else
        return serial.write(bytes, count);
#endif
    }

    // Closed while its handler runs: QSerialPort is still inside its notifier, so the object
    // stays until that has returned.
    void retire() {
        retired = true;
        target = nullptr;
        serial.disconnect(this);
        serial.close();
    }

    QSerialPort serial;
    const QString path;
    const QString canonicalPath;
    const quint16 inQueue;
    const quint16 outQueue;
    DCB state;
    char dataMask = static_cast<char>(0xFF);
    bool dtr = true;
    bool rts = true;
    bool pty = false;
    bool lost = false;
    quint32 reopenings = 0;
    quint16 eventMask = 0;
    quint16 events = 0;
    quint16 pendingErrors = 0;
    QPointer<QObject> target;
    qint16 receiveThreshold = -1;
    qint16 transmitThreshold = -1;
    bool delivering = false;
    bool retired = false;
    qint64 readWhileDelivering = 0;

private:
    // The terminal itself holds arrivals back (Linux): with VTIME 0 a read notifier fires only
    // once VMIN characters are in, and in canonical mode only once a line has ended. Nothing but
    // the line end is special then; an adapter that cannot do 7 data bits may hand it over with
    // the stop bit as its top bit.
    void applyWake() {
#ifdef Q_OS_LINUX
        if (lost || !serial.isOpen())
            return;
        const int fd = serial.handle();
        // Only this port changes the settings between two configurations, so they are read
        // once: a reading changes its wait three times.
        if (!lineKnown && ::tcgetattr(fd, &knownLine) != 0)
            return;
        lineKnown = true;
        const termios& line = knownLine;
        const bool wasLineWait = line.c_lflag & ICANON;
        termios wanted = line;
        if (wakeCharacters == 0) {
            // The second line end needs the extended characters on; the others stay off.
            wanted.c_lflag |= ICANON | IEXTEN;
            wanted.c_lflag &= ~tcflag_t(ECHO | ECHONL | ISIG);
            for (const int special : {VEOF, VERASE, VKILL, VWERASE, VREPRINT, VLNEXT})
                wanted.c_cc[special] = _POSIX_VDISABLE;
            wanted.c_cc[VEOL] = cc_t(wakeLineEnd);
            wanted.c_cc[VEOL2] = cc_t(wakeLineEnd | 0x80);
        } else {
            wanted.c_lflag &= ~tcflag_t(ICANON | IEXTEN);
            wanted.c_cc[VMIN] = cc_t(std::min<quint16>(wakeCharacters, 255));
            wanted.c_cc[VTIME] = 0;
        }
        if (std::memcmp(&wanted, &line, sizeof line) != 0) {
            if (::tcsetattr(fd, TCSANOW, &wanted) != 0) {
                lineKnown = false;
                return;
            }
            knownLine = wanted;
        }
        if (wasLineWait && wakeCharacters != 0)
            takeHeldBack(fd);
#endif
    }

#ifdef Q_OS_LINUX
    // The end of a line-end wait made a partial line readable; it is read now, behind what
    // QSerialPort had already taken in, so that the next read finds it as it would have.
    void takeHeldBack(int fd) {
        heldBack.append(serial.readAll());
        char chunk[256];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n > 0)
                heldBack.append(chunk, int(n));
            else if (n < 0 && errno == EINTR)
                continue;
            else
                break;
        }
        if (!heldBack.isEmpty()) {
            if (eventMask & EventRxChar)
                events |= EventRxChar;
            scheduleNotify();
        }
    }

    termios knownLine{};
    bool lineKnown = false;
#endif

    QByteArray heldBack;
    quint16 wakeCharacters = 1;
    char wakeLineEnd = '\r';

    bool configure() {
#ifdef Q_OS_LINUX
        lineKnown = false;
#endif
        bool ok = true;
        // On a pseudo-terminal a refused setting is not a fault: there is no line to set.
        const auto require = [&](bool done) { ok = ok && (done || pty); };
        require(serial.setBaudRate(state.BaudRate));
        if (!pty) {
            require(serial.setDataBits(static_cast<QSerialPort::DataBits>(state.ByteSize)));
            require(serial.setParity(parityOf(state.Parity)));
        }
        require(serial.setStopBits(stopBitsOf(state.StopBits)));

        const bool hardware = state.Flags & (DCB::fOutxCtsFlow | DCB::fRtsflow);
        const bool software = state.Flags & (DCB::fOutX | DCB::fInX);
        // One flow control at a time, and none on DSR/DTR.
        if ((hardware && software) || (state.Flags & (DCB::fOutxDsrFlow | DCB::fDtrflow)))
            require(false);
        require(serial.setFlowControl(hardware   ? QSerialPort::HardwareControl
                                      : software ? QSerialPort::SoftwareControl
                                                 : QSerialPort::NoFlowControl));
        if (!pty) {
            require(serial.setDataTerminalReady(dtr));
            if (!hardware) // RTS belongs to the flow control then
                require(serial.setRequestToSend(rts));
        }
        serial.clearError();
        return ok;
    }

    // At the first read or resource error: an absent device makes QSerialPort report errors
    // at full speed until it is closed. Closed from the event loop, as the error comes from
    // inside QSerialPort's own notifier.
    void deviceFailed() {
        if (lost || !serial.isOpen())
            return;
        lost = true;
        pendingErrors |= ErrorIo;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (lost && serial.isOpen())
                    serial.close();
            },
            Qt::QueuedConnection);
    }

    void deliverNotify() {
        notifyQueued = false;
        if (!target || lost)
            return;
        quint16 code = 0;
        const qint64 waiting = this->waiting();
        if (receiveThreshold >= 0 && waiting > 0 && waiting >= receiveThreshold)
            code |= NotifyReceive;
        if (transmitLow) {
            code |= NotifyTransmit;
            transmitLow = false;
        }
        if (events & eventMask)
            code |= NotifyEvent;
        if (code == 0)
            return;
        CommNotifyEvent event(code);
        QCoreApplication::sendEvent(target, &event); // last: the port may be gone afterwards
    }

    bool notifyQueued = false;
    bool transmitLow = false;
};

QtSerialDevice::QtSerialDevice(QString iniPath, QString defaultsIniPath)
    : iniPath_(std::move(iniPath)), defaultsIniPath_(std::move(defaultsIniPath)) {}

QtSerialDevice::~QtSerialDevice() = default;

QtSerialDevice::Port* QtSerialDevice::port(qint16 id) const {
    const auto it = ports_.find(id);
    return it == ports_.end() ? nullptr : it->second.get();
}

quint32 QtSerialDevice::reopenCount(qint16 id) const {
    const Port* p = port(id);
    return p ? p->reopenings : 0;
}

QString QtSerialDevice::devicePath(qint16 id) const {
    const Port* p = port(id);
    return p ? p->path : QString();
}

bool QtSerialDevice::isAttached(qint16 id) const {
    const Port* p = port(id);
    return p && !p->lost && p->serial.isOpen();
}

qint16 QtSerialDevice::openComm(const QString& identifier, quint16 inQueue, quint16 outQueue) {
    lastOpenFailureDetail_.clear();
    static const QRegularExpression pattern(QStringLiteral("^COM([1-9]):$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(identifier);
    if (!match.hasMatch())
        return BadId;

    const QString path = devicePathFor(match.captured(1).toInt());
    QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = path;
    for (const auto& entry : ports_) {
        if (entry.second->path == path || entry.second->canonicalPath == canonical)
            return AlreadyOpen;
    }

    if (!deviceNodeExists(path)) {
        lastOpenFailureDetail_ = path + QStringLiteral(": no such device");
        return NoHardware;
    }
    const QString refused = permissionProblem(path);
    if (!refused.isEmpty()) {
        lastOpenFailureDetail_ = refused;
        return NotReady;
    }

    auto p = std::make_unique<Port>(path, canonical, inQueue, outQueue);
    if (!p->serial.open(QIODevice::ReadWrite))
        return openFailureCode(p->serial.error(), path, p->serial.errorString(),
                               &lastOpenFailureDetail_);
    p->attached();
    if (!p->pty && hasNoChipBehind(p->serial)) {
        lastOpenFailureDetail_ = path + QStringLiteral(": ") + lowerFirst(qt_error_string(EIO));
        return NoHardware;
    }
    p->state = p->currentSettings();

    qint16 id = 0;
    while (ports_.count(id))
        ++id;
    p->state.Id = id;
    ports_[id] = std::move(p);
    return id;
}

qint16 QtSerialDevice::getCommState(qint16 id, DCB& dcb) {
    const Port* p = port(id);
    if (!p)
        return -1;
    dcb = p->state;
    dcb.Id = id;
    return 0;
}

qint16 QtSerialDevice::setCommState(const DCB& dcb) {
    Port* p = port(dcb.Id);
    return p && p->setState(dcb) ? 0 : -1;
}

void QtSerialDevice::setCommEventMask(qint16 id, quint16 mask) {
    if (Port* p = port(id)) {
        p->eventMask = mask;
        p->events = 0;
    }
}

quint16 QtSerialDevice::getCommEventMask(qint16 id, quint16 mask) {
    Port* p = port(id);
    if (!p)
        return 0;
    const quint16 recorded = p->events & mask;
    p->events &= ~mask;
    return recorded;
}

bool QtSerialDevice::enableCommNotification(qint16 id, QObject* target, qint16 receiveThreshold,
                                            qint16 transmitThreshold) {
    Port* p = port(id);
    if (!p)
        return false;
    p->target = target;
    p->receiveThreshold = receiveThreshold;
    p->transmitThreshold = transmitThreshold;
    if (target && !p->lost && p->waiting() > 0)
        p->scheduleNotify();
    return true;
}

void QtSerialDevice::setArrivalWake(qint16 id, quint16 characters, char lineEnd) {
    if (Port* p = port(id))
        p->setWake(characters, lineEnd);
}

qint16 QtSerialDevice::escapeCommFunction(qint16 id, Escape function) {
    Port* p = port(id);
    if (!p)
        return -1;
    switch (function) {
    case SetDtr:
    case ClrDtr:
        return p->setDtr(function == SetDtr) ? 0 : -1;
    case SetRts:
    case ClrRts:
        return p->setRts(function == SetRts) ? 0 : -1;
    default:
        return -1;
    }
}

qint16 QtSerialDevice::readComm(qint16 id, char* buffer, quint16 count) {
    Port* p = port(id);
    if (!p)
        return -1;
    if (p->lost)
        return 0;
    const qint64 n = p->read(buffer, std::min<quint16>(count, 0x7FFF));
    if (n < 0)
        return -1;
    if (p->delivering)
        p->readWhileDelivering += n;
    // Adapters that cannot do fewer than 8 data bits hand the stop bit over as the top bit.
    if (p->dataMask != static_cast<char>(0xFF)) {
        for (qint64 i = 0; i < n; ++i)
            buffer[i] &= p->dataMask;
    }
    return static_cast<qint16>(n);
}

qint16 QtSerialDevice::writeComm(qint16 id, const char* buffer, quint16 count) {
    Port* p = port(id);
    if (!p)
        return -1;
    if (p->lost && !p->reattach())
        return 0;
    qint64 room = std::min<qint64>(count, 0x7FFF);
    if (p->outQueue > 0)
        room = std::clamp<qint64>(p->outQueue - p->serial.bytesToWrite(), 0, room);
    if (room < count)
        p->pendingErrors |= ErrorTxFull;
    if (room == 0)
        return 0;
    const qint64 written = p->write(buffer, room);
    if (written >= 0 && written < room)
        p->pendingErrors |= ErrorTxFull;
    return written < 0 ? qint16(-1) : static_cast<qint16>(written);
}

qint16 QtSerialDevice::getCommError(qint16 id, TComStat& stat) {
    stat = TComStat();
    Port* p = port(id);
    if (!p)
        return 0;
    if (!p->lost) {
        stat.cbInQue = clampedCount(p->waiting());
        stat.cbOutQue = clampedCount(p->serial.bytesToWrite());
    }
    const auto bits = static_cast<qint16>(p->pendingErrors);
    p->pendingErrors = 0;
    return bits;
}

qint16 QtSerialDevice::closeComm(qint16 id) {
    retired_.erase(std::remove_if(retired_.begin(), retired_.end(),
                                  [](const std::unique_ptr<Port>& p) { return !p->delivering; }),
                   retired_.end());
    const auto it = ports_.find(id);
    if (it == ports_.end())
        return -1;
    if (it->second->delivering) {
        it->second->retire();
        retired_.push_back(std::move(it->second));
    }
    ports_.erase(it);
    return 0;
}
