/*
 * Drives a serial port through a SerialDevice, with properties that may be changed while it is
 * open. Setters store the value and then either apply it to the open port or close and reopen it,
 * depending on whether Open() or ApplySettings() uses it. Arrivals come in as Qt events, pass
 * through dispatch() and reach the OnNotify handler, which calls Read(). Read() and CheckError()
 * leave byte counts and queue state behind, and dispatch() uses these to decide whether to call
 * the handler again.
 */
#include "serial/Comm.h"

#include "platform/Exception.h"

#include <QScopeGuard>

#include <iterator>

namespace {

QString openFailureMessage(qint16 code) {
    switch (code) {
    case SerialDevice::BadId:
        return QStringLiteral("Bad COM-ID-String.");
    case SerialDevice::AlreadyOpen:
        return QStringLiteral("Device already open.");
    case SerialDevice::NotReady:
        return QStringLiteral("Device not ready.");
    case SerialDevice::NoMemory:
        return QStringLiteral("Queues not available due to less memory.");
    case SerialDevice::DefaultsWrong:
        return QStringLiteral("Error in Standard Parameter Settings.");
    case SerialDevice::NoHardware:
        return QStringLiteral("Missing Hardware.");
    case SerialDevice::BadByteSize:
    case SerialDevice::BadBaudRate:
        return QStringLiteral("Bad Baudrate or Bytesize.");
    default:
        return QStringLiteral("Unknown Error.");
    }
}

// Indexed by the stored baud rate value: 3 gives 1200.
const quint16 baudRates[] = {110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 57600};

} // namespace

TSerComm::TSerComm(SerialDevice& device, QObject* parent) : QObject(parent), device_(device) {}

TSerComm::~TSerComm() {
    // An OnClose handler that throws must not take the program down with the component.
    try {
        Close();
    } catch (...) {
    }
}

// For values the device takes only in Open(). OnClose and OnOpen run again, and if Open() throws
// because the device will not open, the port stays closed.
void TSerComm::reopenIfOpen() {
    if (Opened_) {
        Close();
        Open();
    }
}

void TSerComm::applyIfOpen() {
    if (Opened_)
        ApplySettings();
}

void TSerComm::setComPort(TComPort value) {
    ComPort_ = value;
    reopenIfOpen();
}

void TSerComm::setBaudRate(TBaudRate value) {
    BaudRate_ = value;
    applyIfOpen();
}

void TSerComm::setDataBits(TDataBits value) {
    DataBits_ = value;
    applyIfOpen();
}

void TSerComm::setParitaet(TParitaet value) {
    Paritaet_ = value;
    applyIfOpen();
}

void TSerComm::setStopBits(TStopBits value) {
    StopBits_ = value;
    applyIfOpen();
}

void TSerComm::setXOnLim(quint16 value) {
    XOnLim_ = value;
    applyIfOpen();
}

void TSerComm::setXOffLim(quint16 value) {
    XOffLim_ = value;
    applyIfOpen();
}

void TSerComm::setInQueue(quint16 value) {
    InQueue_ = value;
    reopenIfOpen();
}

void TSerComm::setOutQueue(quint16 value) {
    OutQueue_ = value;
    reopenIfOpen();
}

// Open() hands this to the device when it enables CNReceive, so a new value needs a reopen.
void TSerComm::setCbWriteNotify(qint16 value) {
    cbWriteNotify_ = value;
    reopenIfOpen();
}

void TSerComm::setRtsFlowControl(TFlowControl value) {
    RtsFlowControl_ = value;
    applyIfOpen();
}

void TSerComm::setDtrFlowControl(TFlowControl value) {
    DtrFlowControl_ = value;
    applyIfOpen();
}

void TSerComm::setXOnFlowControl(TFlowControl value) {
    XOnFlowControl_ = value;
    applyIfOpen();
}

void TSerComm::setNotification(TNotification value) {
    Notification_ = value;
    reopenIfOpen();
}

void TSerComm::Open() {
    if (Opened_)
        return;
    // Checked before the device is touched, so a missing handler leaves the port closed.
    if (!OnNotify_ && Notification_ != NoNotify)
        throw Exception(QStringLiteral("No event handler \"OnNotify\" defined."));

    // Stored ports count from zero: 0 opens "COM1:".
    DeviceName_ = QStringLiteral("COM%1:").arg(static_cast<int>(ComPort_) + 1);
    CommId_ = device_.openComm(DeviceName_, InQueue_, OutQueue_);
    // Negative ids are error codes. The device's own detail, if there is one, follows on a second
    // line.
    if (CommId_ < 0) {
        QString message = openFailureMessage(CommId_);
        const QString detail = device_.lastOpenFailureDetail();
        if (!detail.isEmpty())
            message += QLatin1Char('\n') + detail;
        throw Exception(message);
    }

    // Reset only once the device is open: a failed open leaves all but CommId and DeviceName.
    ReadCount_ = 0;
    Opened_ = true;
    // The handler sees an open port, but runs before notification is enabled and before
    // ApplySettings(), so the line settings are not yet in force.
    if (OnOpen_)
        OnOpen_(*this);

    bool enabled = true;
    switch (Notification_) {
    case EVRXChar:
        device_.setCommEventMask(CommId_, SerialDevice::EventRxChar);
        enabled = device_.enableCommNotification(CommId_, this, -1, -1);
        break;
    case CNReceive:
        device_.setCommEventMask(CommId_, 0);
        enabled = device_.enableCommNotification(CommId_, this, cbWriteNotify_, -1);
        break;
    default:
        device_.setCommEventMask(CommId_, 0);
        break;
    }
    if (!enabled)
        throw Exception(QStringLiteral("EnableCommNotification failed!"));

    device_.escapeCommFunction(CommId_, SerialDevice::SetDtr);
    ApplySettings();
}

void TSerComm::ApplySettings() {
    DCB dcb;
    // Starts from the device's present state, so fields not set below keep their values. Flags are
    // the exception and are built afresh.
    device_.getCommState(CommId_, dcb);
    dcb.Id = CommId_;
    // A value beyond the table leaves the device's present rate.
    if (BaudRate_ < std::size(baudRates))
        dcb.BaudRate = baudRates[BaudRate_];
    // The stored value counts from five data bits: 2 gives 7.
    dcb.ByteSize = static_cast<quint8>(DataBits_ + 5);
    dcb.Parity = Paritaet_;
    dcb.StopBits = StopBits_;
    dcb.XonLim = XOnLim_;
    dcb.XoffLim = XOffLim_;

    // RTS and DTR stay enabled (their disable flags clear), so both lines are up while open.
    dcb.Flags = DCB::fBinary | DCB::fParity;
    if (RtsFlowControl_ == FlowOn) {
        dcb.Flags |= DCB::fOutxCtsFlow | DCB::fRtsflow;
        dcb.CtsTimeout = 30;
    } else {
        dcb.CtsTimeout = 0;
    }
    if (DtrFlowControl_ == FlowOn) {
        dcb.Flags |= DCB::fOutxDsrFlow | DCB::fDtrflow;
        dcb.DsrTimeout = 30;
    } else {
        dcb.DsrTimeout = 0;
    }
    if (XOnFlowControl_ == FlowOn)
        dcb.Flags |= DCB::fOutX | DCB::fInX;

    if (device_.setCommState(dcb) != 0)
        throw Exception(QStringLiteral("SetCommState failed!"));
}

void TSerComm::Close() {
    if (!Opened_)
        return;
    // Called while the port still counts as open, so the handler can still read and write.
    if (OnClose_)
        OnClose_(*this);
    device_.escapeCommFunction(CommId_, SerialDevice::ClrDtr);
    device_.escapeCommFunction(CommId_, SerialDevice::ClrRts);
    device_.enableCommNotification(CommId_, nullptr, -1, -1);
    // Has to be read before closeComm() gives up the id. Adding it to the total keeps Reopenings()
    // from falling back when the port closes.
    closedReopenings_ += device_.reopenCount(CommId_);
    device_.closeComm(CommId_);
    Opened_ = false;
}

quint64 TSerComm::Reopenings() const {
    return closedReopenings_ + (Opened_ ? device_.reopenCount(CommId_) : 0);
}

// Refreshes CommStat_ even when there is no error; dispatch() relies on its queue count.
void TSerComm::CheckError() {
    LastError_ = device_.getCommError(CommId_, CommStat_);
    if (LastError_ != 0 && OnError_)
        OnError_(*this, LastError_, CommStat_);
}

qint16 TSerComm::Read(char* buffer, quint16 count) {
    // A closed port has no id to read from; it simply has nothing.
    if (!Opened_) {
        ReadCount_ = 0;
        return 0;
    }
    CheckError();
    ReadCount_ = device_.readComm(CommId_, buffer, count);
    // Adds up all reads made in one OnNotify call, since the last one alone may well return
    // nothing. Zero and negative results are left out.
    if (ReadCount_ > 0)
        bytesReadInCall_ += ReadCount_;
    return ReadCount_;
}

qint16 TSerComm::Write(const char* buffer, quint16 count) {
    if (!Opened_)
        return 0;
    CheckError();
    const qint16 written = device_.writeComm(CommId_, buffer, count);
    // A second check, so that LastError_ and CommStat_ describe the port after the write.
    CheckError();
    return written;
}

qint16 TSerComm::WriteChar(char c) {
    return Write(&c, 1);
}

// Nothing is stored here: a call on a closed port has no effect, and Open() does not repeat an
// earlier one.
void TSerComm::WakeAfter(quint16 characters, char lineEnd) {
    if (Opened_)
        device_.setArrivalWake(CommId_, characters, lineEnd);
}

bool TSerComm::event(QEvent* e) {
    if (e->type() == CommNotifyEvent::eventType()) {
        dispatch(static_cast<CommNotifyEvent*>(e)->code());
        return true;
    }
    return QObject::event(e);
}

void TSerComm::dispatch(quint16 code) {
    if (code != SerialDevice::NotifyReceive && code != SerialDevice::NotifyEvent)
        return;
    // A notification queued before Close has no port left to read.
    if (!Opened_)
        return;
    // A modal box inside OnNotify runs a nested event loop; the outer loop takes the
    // arrival in hand instead of calling OnNotify inside itself.
    if (dispatching_) {
        missedNotification_ = true;
        return;
    }
    dispatching_ = true;
    // Clears the flag on every way out, including a handler that throws; otherwise all later
    // arrivals would only be marked as missed.
    const auto done = qScopeGuard([this] { dispatching_ = false; });

    for (;;) {
        missedNotification_ = false;
        bytesReadInCall_ = 0;
        if (code == SerialDevice::NotifyEvent)
            device_.getCommEventMask(CommId_, SerialDevice::EventRxChar);
        if (OnNotify_)
            OnNotify_(*this, code);
        // The handler may have closed the port, and then there is no id left to query.
        if (!Opened_)
            return;
        CheckError();
        // Other work counts as always waiting: the loop goes on only while the handler's reads
        // still bring data, then returns to the event loop until the next arrival. With the
        // queue empty the next read would bring nothing, so the handler is not called for it:
        // at 1200 baud each character comes on its own, and that call would double the work of
        // every arrival.
        const bool drained =
            bytesReadInCall_ == 0 || (code == SerialDevice::NotifyReceive
                                          ? static_cast<int>(CommStat_.cbInQue) < cbWriteNotify_
                                          : ReadCount_ <= 0 || CommStat_.cbInQue == 0);
        // An arrival noted during a nested event loop forces another round, even when the queue
        // looks drained.
        if (drained && !missedNotification_)
            return;
    }
}

// Best called on a closed port, where the setters only store. On an open one the two queue sizes,
// the notify threshold and the notification would each close and reopen it, and the last needs an
// OnNotify handler or Open() throws.
void configureAsMeterPort(TSerComm& port) {
    port.setBaudRate(TSerComm::Baud__1200);
    port.setDataBits(TSerComm::Data_7);
    port.setParitaet(TSerComm::None);
    port.setStopBits(TSerComm::TwoStop);
    port.setXOnLim(100);
    port.setXOffLim(100);
    port.setInQueue(20);
    port.setOutQueue(20);
    port.setCbWriteNotify(80);
    port.setRtsFlowControl(TSerComm::FlowOff);
    port.setDtrFlowControl(TSerComm::FlowOff);
    port.setXOnFlowControl(TSerComm::FlowOff);
    port.setNotification(TSerComm::EVRXChar);
}
