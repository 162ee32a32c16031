/*
 * Stands in for a serial port with an in-memory input buffer, an event mask and queues of scripted
 * results. Each device call first adds a line to calls_, and the test plays the line's other end
 * through deliver() and notify(). Delivering bytes notifies nobody by itself: a test calls
 * notify() when the target should hear of them.
 */
#include "fakes/FakeSerialDevice.h"

#include "platform/Exception.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

QStringList FakeSerialDevice::callsWithoutErrorQueries() const {
    QStringList result;
    for (const QString& call : calls_) {
        if (!call.startsWith(QLatin1String("GetCommError")))
            result << call;
    }
    return result;
}

void FakeSerialDevice::scriptOpen(qint16 result, const QString& detail) {
    opens_.push_back({result, detail});
}

// The bytes are readable whatever the mask says; the mask only decides whether the event is
// recorded.
void FakeSerialDevice::deliver(const QByteArray& bytes) {
    input_ += bytes;
    if (eventMask_ & EventRxChar)
        events_ |= EventRxChar;
}

bool FakeSerialDevice::notify(quint16 code) {
    // The target is a QPointer, so it also reads as null once the object has been destroyed.
    if (!target_)
        return false;
    CommNotifyEvent event(code);
    // sendEvent() runs the handler before it returns, so its effects can be checked straight after
    // notify().
    QCoreApplication::sendEvent(target_, &event);
    return true;
}

qint16 FakeSerialDevice::openComm(const QString& identifier, quint16 inQueue, quint16 outQueue) {
    calls_ << QStringLiteral("OpenComm %1 %2 %3").arg(identifier).arg(inQueue).arg(outQueue);
    lastDetail_.clear();
    qint16 result = nextId_;
    if (!opens_.empty()) {
        result = opens_.front().result;
        lastDetail_ = opens_.front().detail;
        opens_.pop_front();
    }
    if (result >= 0) {
        open_.insert(result);
        // Keeps later ids unused: after a scripted 5 the next unscripted open gets max(1, 5) + 1 =
        // 6. A negative result skips this block and leaves input and events untouched.
        nextId_ = static_cast<qint16>(std::max<int>(nextId_, result) + 1);
        input_.clear();
        events_ = 0;
    }
    return result;
}

qint16 FakeSerialDevice::getCommState(qint16 id, DCB& dcb) {
    calls_ << QStringLiteral("GetCommState %1").arg(id);
    dcb = state_;
    dcb.Id = id;
    return 0;
}

qint16 FakeSerialDevice::setCommState(const DCB& dcb) {
    calls_ << QStringLiteral("SetCommState %1").arg(dcb.Id);
    // A refused state is recorded too, but getCommState() goes on reporting the old one.
    statesSet_ << dcb;
    if (setCommStateResult_ == 0)
        state_ = dcb;
    return setCommStateResult_;
}

void FakeSerialDevice::setCommEventMask(qint16 id, quint16 mask) {
    calls_ << QStringLiteral("SetCommEventMask %1 %2").arg(id).arg(mask);
    eventMask_ = mask;
    events_ = 0;
}

quint16 FakeSerialDevice::getCommEventMask(qint16 id, quint16 mask) {
    calls_ << QStringLiteral("GetCommEventMask %1 %2").arg(id).arg(mask);
    const quint16 recorded = events_ & mask;
    // Reading clears just the events asked for; others stay recorded for a later call.
    events_ &= ~mask;
    return recorded;
}

bool FakeSerialDevice::enableCommNotification(qint16 id, QObject* target, qint16 receiveThreshold,
                                              qint16 transmitThreshold) {
    calls_ << QStringLiteral("EnableCommNotification %1 %2 %3 %4")
                  .arg(id)
                  .arg(target ? QStringLiteral("on") : QStringLiteral("off"))
                  .arg(receiveThreshold)
                  .arg(transmitThreshold);
    // Only switching on can be refused, and the previous target then stays. A null target always
    // switches off.
    if (!enableResult_ && target)
        return false;
    target_ = target;
    return true;
}

qint16 FakeSerialDevice::escapeCommFunction(qint16 id, Escape function) {
    calls_ << QStringLiteral("EscapeCommFunction %1 %2").arg(id).arg(int(function));
    return 0;
}

qint16 FakeSerialDevice::readComm(qint16 id, char* buffer, quint16 count) {
    calls_ << QStringLiteral("ReadComm %1 %2").arg(id).arg(count);
    // Hands out at most what is waiting: with 3 bytes in the buffer and a count of 20, it returns
    // 3 and empties it.
    const int n = std::min<int>(count, input_.size());
    std::memcpy(buffer, input_.constData(), static_cast<size_t>(n));
    input_.remove(0, n);
    return static_cast<qint16>(n);
}

qint16 FakeSerialDevice::writeComm(qint16 id, const char* buffer, quint16 count) {
    calls_ << QStringLiteral("WriteComm %1 %2").arg(id).arg(count);
    qint16 result = static_cast<qint16>(count);
    if (!writeResults_.empty()) {
        result = writeResults_.front();
        writeResults_.pop_front();
    }
    if (result > 0)
        written_.append(buffer, std::min<int>(result, count));
    return result;
}

qint16 FakeSerialDevice::getCommError(qint16 id, TComStat& stat) {
    calls_ << QStringLiteral("GetCommError %1").arg(id);
    qint16 bits = 0;
    stat = TComStat();
    if (!errors_.empty()) {
        bits = errors_.front().bits;
        stat = errors_.front().stat;
        errors_.pop_front();
    }
    // Set last so that it overrides a scripted stat with the real number of waiting bytes.
    stat.cbInQue = static_cast<quint16>(input_.size());
    return bits;
}

qint16 FakeSerialDevice::closeComm(qint16 id) {
    calls_ << QStringLiteral("CloseComm %1").arg(id);
    open_.remove(id);
    return 0;
}

QString FakeSerialDevice::devicePathFor(int comNumber) const {
    return paths_.value(comNumber, QStringLiteral("/dev/fake%1").arg(comNumber));
}

QList<SerialPortEntry> FakeSerialDevice::presentPorts() const {
    QList<SerialPortEntry> ports = present_;
    for (SerialPortEntry& entry : ports) {
        // The numbers are worked out afresh on a copy, so a port follows assignDevice() and
        // setDevicePath() whatever the test put in the entry.
        entry.comNumbers.clear();
        for (int n = 1; n <= 9; ++n) {
            const QString path = devicePathFor(n);
            if (path == entry.device || path == entry.location)
                entry.comNumbers << n;
        }
    }
    return ports;
}

void FakeSerialDevice::assignDevice(int comNumber, const QString& device) {
    calls_ << QStringLiteral("AssignDevice %1 %2").arg(comNumber).arg(device);
    if (!assignFailure_.isEmpty()) {
        const QString message = assignFailure_;
        // Cleared before the throw so that only one assignment fails; the path stays as it was,
        // though the call is already recorded.
        assignFailure_.clear();
        throw InOutError(message);
    }
    paths_[comNumber] = device;
}
