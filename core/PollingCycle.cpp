#include "core/PollingCycle.h"

#include "platform/Clock.h"

PollingCycle::PollingCycle(PollingLink& link, PollingIndicators& indicators, const Clock& clock,
                           HandOver handOver)
    : link_(link), indicators_(indicators), clock_(clock), handOver_(std::move(handOver)) {
    rxBuffer_.reserve(RxCapacity + 1);
}

void PollingCycle::start() {
    curTime_ = clock_.monotonicMs();
    nextTime_ = curTime_ + HalfSecondMs;
    replyReceived_ = true;
    waitTicks_ = 0;
    rxBuffer_.clear();
    overlong_ = false;
}

void PollingCycle::restartPeriod() {
    nextTime_ = curTime_ + HalfSecondMs;
}

LinkHealth PollingCycle::health() const {
    LinkHealth health = health_;
    health.portReopenings = link_.reopenings();
    return health;
}

int PollingCycle::idleTicks() const {
    if (!link_.isOpen() || !replyReceived_)
        return 0;
    const qint64 remaining = nextTime_ - curTime_;
    // A timer's interval is an int of milliseconds: a sample time of weeks is slept through an
    // hour at a time.
    return remaining > TickMs ? int(qMin<qint64>((remaining - 1) / TickMs, MaxIdleTicks)) : 0;
}

int PollingCycle::waitingTicks() const {
    if (!link_.isOpen() || replyReceived_)
        return 0;
    return AckLimitTicks - waitTicks_;
}

void PollingCycle::skipTicks(int ticks) {
    if (ticks <= 0 || !link_.isOpen())
        return;
    curTime_ += qint64(ticks) * TickMs;
    if (!replyReceived_)
        waitTicks_ = qMin(AckLimitTicks, waitTicks_ + ticks);
}

void PollingCycle::tick() {
    if (!link_.isOpen())
        return;
    curTime_ = clock_.monotonicMs();
    if (curTime_ < nextTime_ && replyReceived_)
        return;
    if (!replyReceived_ && waitTicks_ != AckLimitTicks) {
        ++waitTicks_;
        return;
    }
    if (waitTicks_ == AckLimitTicks) {
        indicators_.beep();
        indicators_.setNotAcknowledged(true);
        // A reply that came after the 80th count still beeps here, but it did come.
        if (!replyReceived_) {
            ++health_.repliesTimedOut;
            if (!health_.silent) {
                health_.silent = true;
                ++health_.wentSilent;
            }
        }
    }
    nextTime_ = curTime_ + qint64(sampleTicks_) * HalfSecondMs;

    // Ended any wait for a line end, so that what it held back is stale input as well.
    link_.wakeAfter(1);
    char stale[RxCapacity];
    dropNoise(qMax(0, link_.read(stale, RxCapacity)));

    indicators_.setTransmitLamp(true);
    replyReceived_ = false;
    waitTicks_ = 0;
    rxBuffer_.clear();
    overlong_ = false;
    link_.write(Request);
    ++health_.requestsSent;
    awaitRestOfReply();
}

void PollingCycle::awaitRestOfReply() {
    const int size = int(rxBuffer_.size());
    if (!indicators_.showsArrivals() || size >= 3)
        link_.wakeAfter(PollingLink::LineEnd);
    else
        link_.wakeAfter(size == 0 ? 1 : 3 - size);
}

void PollingCycle::receive() {
    char scratch[RxCapacity] = {};
    const int count = link_.read(scratch, RxCapacity);
    if (count <= 0)
        return;
    if (replyReceived_) {
        dropNoise(count);
        return;
    }

    // The bytes up to the first zero byte. A full buffer still takes the carriage return that
    // ends a reply of exactly RxCapacity characters; anything else there makes the reply too
    // long, it keeps its first characters and stays open until the request times out.
    const int before = int(rxBuffer_.size());
    int i = 0;
    for (; i < count && scratch[i] != 0; ++i) {
        if (rxBuffer_.size() < RxCapacity) {
            rxBuffer_.append(scratch[i]);
        } else if (scratch[i] == '\r' && rxBuffer_.size() == RxCapacity && !overlong_) {
            rxBuffer_.append(scratch[i]);
        } else {
            // Past a carriage return already in the buffer it is only what followed the reply.
            if (!overlong_ && rxBuffer_.indexOf('\r') < 0)
                ++health_.repliesTooLong;
            overlong_ = true;
            dropNoise(1);
        }
    }
    dropNoise(count - i);

    // The lamps switch where the reply passes its first and its third character, wherever the
    // pieces it comes in end: a port may hand over several characters at once, and a TxD lamp
    // waiting for a reply exactly one character long would stay lit through every reading.
    const int cr = rxBuffer_.indexOf('\r');
    const int size = int(rxBuffer_.size());
    if (before == 0 && size >= 1)
        indicators_.setTransmitLamp(false);
    if (before < 3 && size >= 3 && cr < 0)
        indicators_.setReceiveLamp(true);

    if (cr < 0) {
        awaitRestOfReply();
        return;
    }
    const QByteArray line = rxBuffer_.left(cr);
    dropNoise(int(rxBuffer_.size()) - cr - 1);
    rxBuffer_.truncate(cr);

    indicators_.setNotAcknowledged(false);
    indicators_.setReceiveLamp(false);
    replyReceived_ = true;
    // Strays before the next request are read, and dropped, as they come.
    link_.wakeAfter(1);
    ++health_.repliesHandedOver;
    if (health_.silent) {
        health_.silent = false;
        ++health_.cameBack;
    }
    handOver_(line);
}
