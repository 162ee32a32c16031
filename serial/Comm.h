#pragma once

#include "platform/SerialDevice.h"

#include <QObject>
#include <QString>

#include <functional>

// One serial port: opens it under "COMn:", sets the line from its properties, reads and writes
// bytes and turns the device's notification that characters arrived into OnNotify calls.
class TSerComm : public QObject {
    Q_OBJECT

public:
    // Ordinals from 0; ComPort is taken as a signed byte, so a stored -1 builds "COM0:".
    enum TComPort : qint8 { COM1, COM2, COM3, COM4, COM5, COM6, COM7, COM8, COM9 };
    enum TBaudRate : quint8 {
        Baud___110,
        Baud___300,
        Baud___600,
        Baud__1200,
        Baud__2400,
        Baud__4800,
        Baud__9600,
        Baud_14400,
        Baud_19200,
        Baud_38400,
        Baud_57600
    };
    enum TDataBits : quint8 { Data_5, Data_6, Data_7, Data_8 };
    enum TParitaet : quint8 { None, Odd, Even, Mark, Space };
    enum TStopBits : quint8 { OneStop, One5Stop, TwoStop };
    enum TFlowControl : quint8 { FlowOff, FlowOn };
    enum TNotification : quint8 { NoNotify, CNReceive, EVRXChar };

    using TCommNotifyEvent = std::function<void(TSerComm& sender, quint16 notifyStatus)>;
    using TCommErrorEvent =
        std::function<void(TSerComm& sender, qint16 commError, TComStat& commStat)>;
    using TNotifyEvent = std::function<void(TSerComm& sender)>;

    explicit TSerComm(SerialDevice& device, QObject* parent = nullptr);
    ~TSerComm() override;

    TComPort ComPort() const { return ComPort_; }
    TBaudRate BaudRate() const { return BaudRate_; }
    TDataBits DataBits() const { return DataBits_; }
    TParitaet Paritaet() const { return Paritaet_; }
    TStopBits StopBits() const { return StopBits_; }
    quint16 XOnLim() const { return XOnLim_; }
    quint16 XOffLim() const { return XOffLim_; }
    quint16 InQueue() const { return InQueue_; }
    quint16 OutQueue() const { return OutQueue_; }
    qint16 cbWriteNotify() const { return cbWriteNotify_; }
    TFlowControl RtsFlowControl() const { return RtsFlowControl_; }
    TFlowControl DtrFlowControl() const { return DtrFlowControl_; }
    TFlowControl XOnFlowControl() const { return XOnFlowControl_; }
    TNotification Notification() const { return Notification_; }

    // While open these re-apply the line settings or reopen the port; they may then throw.
    void setComPort(TComPort value);
    void setBaudRate(TBaudRate value);
    void setDataBits(TDataBits value);
    void setParitaet(TParitaet value);
    void setStopBits(TStopBits value);
    void setXOnLim(quint16 value);
    void setXOffLim(quint16 value);
    void setInQueue(quint16 value);
    void setOutQueue(quint16 value);
    void setCbWriteNotify(qint16 value);
    void setRtsFlowControl(TFlowControl value);
    void setDtrFlowControl(TFlowControl value);
    void setXOnFlowControl(TFlowControl value);
    void setNotification(TNotification value);

    const TCommNotifyEvent& OnNotify() const { return OnNotify_; }
    const TCommErrorEvent& OnError() const { return OnError_; }
    const TNotifyEvent& OnOpen() const { return OnOpen_; }
    const TNotifyEvent& OnClose() const { return OnClose_; }
    void setOnNotify(TCommNotifyEvent handler) { OnNotify_ = std::move(handler); }
    void setOnError(TCommErrorEvent handler) { OnError_ = std::move(handler); }
    void setOnOpen(TNotifyEvent handler) { OnOpen_ = std::move(handler); }
    void setOnClose(TNotifyEvent handler) { OnClose_ = std::move(handler); }

    bool Opened() const { return Opened_; }
    qint16 LastError() const { return LastError_; }
    const TComStat& CommStat() const { return CommStat_; }
    qint16 CommId() const { return CommId_; }
    qint16 ReadCount() const { return ReadCount_; }
    const QString& DeviceName() const { return DeviceName_; }
    // Times the device went away while open and was opened again by itself, over every Open.
    quint64 Reopenings() const;

    // Does nothing if open. Throws Exception with the fixed message of the failure; when the
    // device has more to say, a second line of the message names the device and the reason.
    void Open();
    // Does nothing if not open.
    void Close();
    // Never waits; the number of bytes placed in buffer, also kept in ReadCount.
    qint16 Read(char* buffer, quint16 count);
    qint16 Write(const char* buffer, quint16 count);
    qint16 WriteChar(char c);
    // OnNotify is next needed once `characters` more have arrived, or, with 0, once `lineEnd`
    // has; a device that cannot wait for them reports each arrival. Until the next Open.
    void WakeAfter(quint16 characters, char lineEnd);

protected:
    bool event(QEvent* e) override;

private:
    void ApplySettings();
    void CheckError();
    void reopenIfOpen();
    void applyIfOpen();
    void dispatch(quint16 code);

    SerialDevice& device_;

    TComPort ComPort_ = COM1;
    TBaudRate BaudRate_ = Baud_19200;
    TDataBits DataBits_ = Data_8;
    TParitaet Paritaet_ = None;
    TStopBits StopBits_ = OneStop;
    quint16 XOnLim_ = 100;
    quint16 XOffLim_ = 100;
    quint16 InQueue_ = 4096;
    quint16 OutQueue_ = 4096;
    qint16 cbWriteNotify_ = 80;
    TFlowControl RtsFlowControl_ = FlowOn;
    TFlowControl DtrFlowControl_ = FlowOff;
    TFlowControl XOnFlowControl_ = FlowOff;
    TNotification Notification_ = EVRXChar;
    TCommNotifyEvent OnNotify_;
    TCommErrorEvent OnError_;
    TNotifyEvent OnOpen_;
    TNotifyEvent OnClose_;

    bool Opened_ = false;
    qint16 LastError_ = 0;
    TComStat CommStat_;
    qint16 CommId_ = 0;
    qint16 ReadCount_ = 0;
    QString DeviceName_;

    quint64 closedReopenings_ = 0; // of the opens before the current one
    bool dispatching_ = false;
    bool missedNotification_ = false;
    int bytesReadInCall_ = 0;
};

// The settings of the meter's port: 1200 baud, 7 data bits, no parity, 2 stop bits, no flow
// control, queues of 20 bytes, received-character notification. ComPort is left as it is.
void configureAsMeterPort(TSerComm& port);
