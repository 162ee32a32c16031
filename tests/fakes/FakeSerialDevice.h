#pragma once

#include "platform/SerialDevice.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <deque>

// A serial device run by the test: records every call in order ("OpenComm COM1: 20 20",
// "EscapeCommFunction 1 5", ...), answers from a script, and receives only what the test
// delivers.
class FakeSerialDevice : public SerialDevice {
public:
    struct ErrorAnswer {
        qint16 bits;
        TComStat stat; // cbInQue is always the bytes actually waiting
    };

    // Markers that handlers add, so their place among the device calls can be checked.
    void note(const QString& text) { calls_ << text; }
    const QStringList& calls() const { return calls_; }
    // The calls without the error queries that every Read and Write makes.
    QStringList callsWithoutErrorQueries() const;
    void clearCalls() { calls_.clear(); }

    // The next openComm answers this (a negative code fails) with detail as the failure line.
    // Unscripted opens succeed with ids 1, 2, ...
    void scriptOpen(qint16 result, const QString& detail = {});
    // The next error queries answer these; unscripted ones report no error.
    void scriptError(qint16 bits, TComStat stat = {}) { errors_.push_back({bits, stat}); }
    void scriptWriteResult(qint16 result) { writeResults_.push_back(result); }
    void setCommStateResult(qint16 result) { setCommStateResult_ = result; }
    void setEnableNotificationResult(bool ok) { enableResult_ = ok; }
    // What getCommState reports until setCommState replaces it.
    void setState(const DCB& dcb) { state_ = dcb; }
    void setDevicePath(int comNumber, const QString& path) { paths_[comNumber] = path; }
    // What presentPorts lists; each entry's COM numbers are those whose path is its device or
    // its location.
    void setPresentPorts(const QList<SerialPortEntry>& ports) { present_ = ports; }
    // The next assignDevice raises InOutError with this message.
    void failNextAssignment(const QString& message) { assignFailure_ = message; }

    // Bytes arriving on the line; records the received-character event if the mask asks for it.
    void deliver(const QByteArray& bytes);
    // Hands a notification to the target at once, as the event loop would; false if none is
    // enabled.
    bool notify(quint16 code);

    const QList<DCB>& statesSet() const { return statesSet_; }
    const QByteArray& written() const { return written_; }
    int waiting() const { return int(input_.size()); }
    QObject* target() const { return target_; }
    bool isOpen(qint16 id) const { return open_.contains(id); }

    qint16 openComm(const QString& identifier, quint16 inQueue, quint16 outQueue) override;
    qint16 getCommState(qint16 id, DCB& dcb) override;
    qint16 setCommState(const DCB& dcb) override;
    void setCommEventMask(qint16 id, quint16 mask) override;
    quint16 getCommEventMask(qint16 id, quint16 mask) override;
    bool enableCommNotification(qint16 id, QObject* target, qint16 receiveThreshold,
                                qint16 transmitThreshold) override;
    qint16 escapeCommFunction(qint16 id, Escape function) override;
    qint16 readComm(qint16 id, char* buffer, quint16 count) override;
    qint16 writeComm(qint16 id, const char* buffer, quint16 count) override;
    qint16 getCommError(qint16 id, TComStat& stat) override;
    qint16 closeComm(qint16 id) override;
    QString lastOpenFailureDetail() const override { return lastDetail_; }
    QString devicePathFor(int comNumber) const override;
    QList<SerialPortEntry> presentPorts() const override;
    // Recorded as "AssignDevice 2 /dev/x"; the path is COM2's from then on.
    void assignDevice(int comNumber, const QString& device) override;

private:
    struct OpenAnswer {
        qint16 result;
        QString detail;
    };

    QStringList calls_;
    std::deque<OpenAnswer> opens_;
    std::deque<ErrorAnswer> errors_;
    std::deque<qint16> writeResults_;
    qint16 nextId_ = 1;
    QSet<qint16> open_;
    QString lastDetail_;
    DCB state_;
    QList<DCB> statesSet_;
    qint16 setCommStateResult_ = 0;
    bool enableResult_ = true;
    QPointer<QObject> target_;
    quint16 eventMask_ = 0;
    quint16 events_ = 0;
    QByteArray input_;
    QByteArray written_;
    QMap<int, QString> paths_;
    QList<SerialPortEntry> present_;
    QString assignFailure_;
};
