#pragma once

#include "core/LinkHealth.h"

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class Clock;

// The serial port as the polling cycle uses it.
class PollingLink {
public:
    virtual ~PollingLink() = default;
    virtual bool isOpen() const = 0;
    // Non-blocking: at most `count` bytes that have already arrived.
    virtual int read(char* buffer, int count) = 0;
    virtual void write(char byte) = 0;
    // The next arrival the cycle needs to hear of: `characters` more, or, with LineEnd, the
    // carriage return. A link that cannot wait for them reports every arrival, which is never
    // wrong, only more work.
    static constexpr int LineEnd = 0;
    virtual void wakeAfter(int characters) { Q_UNUSED(characters); }
    // Times the device came back after it had gone away and was opened again by itself.
    virtual quint64 reopenings() const { return 0; }
};

// What the cycle shows: the TxD and RxD lamps, the not-acknowledged picture and the beep.
class PollingIndicators {
public:
    virtual ~PollingIndicators() = default;
    virtual void setTransmitLamp(bool on) = 0;
    virtual void setReceiveLamp(bool on) = 0;
    virtual void setNotAcknowledged(bool notAcknowledged) = 0;
    virtual void beep() = 0;
    // The lamps follow a reply's first and third character; without lamps only whole lines
    // matter.
    virtual bool showsArrivals() const { return true; }
};

// Asks the meter for a reading on every sample period and collects its reply line.
//
// Due times run on the monotonic clock, so midnight or a change of the time of day never stalls
// or hurries the requests. Bytes are collected only while a reply is awaited: anything that
// arrives after a complete line and before the next request is stray and dropped, so one request
// never yields two readings.
class PollingCycle {
public:
    static constexpr char Request = 'M';
    static constexpr int HalfSecondMs = 500;
    static constexpr int RxCapacity = 20;
    static constexpr int TickMs = 50;
    static constexpr int MaxIdleTicks = 3600 * 1000 / TickMs; // an hour
    // Ticks a reply may take before the meter counts as silent.
    static constexpr int AckLimitTicks = 80;

    using HandOver = std::function<void(const QByteArray& line)>;

    PollingCycle(PollingLink& link, PollingIndicators& indicators, const Clock& clock,
                 HandOver handOver);

    // Start-up: the first request is due half a second from now.
    void start();
    void tick();
    void receive();
    // The next request is due half a second after the last tick (Trans On, a new sample time).
    void restartPeriod();

    // The ticks from the last one on that will find nothing to do: the reply is in and the
    // period has not passed. The timer need not wake for them (TickPlan); nothing but
    // restartPeriod changes that, so before it the skipped ticks are handed in with skipTicks.
    int idleTicks() const;
    // While a reply is awaited, the ticks from the last one on that will only count towards the
    // timeout; the one after them sends the request again. A timer may sleep through them and
    // hand them in with skipTicks, once they have passed, before anything else reaches the cycle.
    int waitingTicks() const;
    // `ticks` ticks that passed without tick(), each taken as tick() would have taken it had it
    // found nothing to do. At most idleTicks() or waitingTicks() of them.
    void skipTicks(int ticks);

    // Ticks do nothing while the port is closed.
    bool linkOpen() const { return link_.isOpen(); }
    int sampleTicks() const { return sampleTicks_; }
    void setSampleTicks(int ticks) { sampleTicks_ = ticks; }
    bool replyReceived() const { return replyReceived_; }
    int waitTicks() const { return waitTicks_; }
    const QByteArray& rxBuffer() const { return rxBuffer_; }
    // Counted from construction on.
    LinkHealth health() const;

private:
    void dropNoise(int count) { health_.noiseBytesDropped += quint64(count); }
    // While a reply is awaited: wake at the characters the lamps switch at, then at its end.
    void awaitRestOfReply();

    PollingLink& link_;
    PollingIndicators& indicators_;
    const Clock& clock_;
    HandOver handOver_;

    int sampleTicks_ = 2;
    qint64 curTime_ = 0;
    qint64 nextTime_ = 0;
    bool replyReceived_ = true;
    int waitTicks_ = 0;
    QByteArray rxBuffer_;   // at most RxCapacity characters and the carriage return
    bool overlong_ = false; // the awaited reply ran past RxCapacity characters
    LinkHealth health_;
};
