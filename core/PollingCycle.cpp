#include "core/PollingCycle.h"

#include "platform/Clock.h"

PollingCycle::PollingCycle(PollingLink& link, PollingIndicators& indicators, const Clock& clock,
                           HandOver handOver)
    : link_(link), indicators_(indicators), clock_(clock), handOver_(std::move(handOver)) {
    rxBuffer_.reserve(RxCapacity);
}

void PollingCycle::start() {
    curTime_ = clock_.monotonicMs();
    nextTime_ = curTime_ + HalfSecondMs;
    replyReceived_ = true;
    waitTicks_ = 0;
    rxBuffer_.clear();
}

void PollingCycle::restartPeriod() {
    nextTime_ = curTime_ + HalfSecondMs;
}

int PollingCycle::idleTicks() const {
    if (!link_.isOpen() || !replyReceived_)
        return 0;
    const qint64 remaining = nextTime_ - curTime_;
    return remaining > TickMs ? int((remaining - 1) / TickMs) : 0;
}

void PollingCycle::catchUpSkippedTicks() {
    const qint64 now = clock_.monotonicMs();
    if (now > curTime_)
        curTime_ += (now - curTime_) / TickMs * TickMs;
}

void PollingCycle::tick() {
    if (!link_.isOpen())
        return;
    curTime_ = clock_.monotonicMs();
    if (curTime_ < nextTime_ && replyReceived_)
        return;
    if (!replyReceived_ && waitTicks_ != ackLimit_) {
        ++waitTicks_;
        return;
    }
    if (waitTicks_ == ackLimit_) {
        indicators_.beep();
        indicators_.setNotAcknowledged(true);
    }
    nextTime_ = curTime_ + qint64(sampleTicks_) * HalfSecondMs;

    char stale[RxCapacity];
    link_.read(stale, RxCapacity);

    indicators_.setTransmitLamp(true);
    replyReceived_ = false;
    waitTicks_ = 0;
    rxBuffer_.clear();
    link_.write(Request);
}

void PollingCycle::receive() {
    char scratch[RxCapacity] = {};
    const int count = link_.read(scratch, RxCapacity);
    if (count <= 0 || replyReceived_)
        return;

    // The bytes up to the first zero byte; a reply longer than the buffer keeps its first
    // characters, so its carriage return is lost and the request times out as a bad reply.
    for (int i = 0; i < count && scratch[i] != 0 && rxBuffer_.size() < RxCapacity; ++i)
        rxBuffer_.append(scratch[i]);

    if (rxBuffer_.size() == 1)
        indicators_.setTransmitLamp(false);
    if (rxBuffer_.size() == 3)
        indicators_.setReceiveLamp(true);

    const int cr = rxBuffer_.indexOf('\r');
    if (cr < 0)
        return;
    const QByteArray line = rxBuffer_.left(cr);
    rxBuffer_.truncate(cr);

    indicators_.setNotAcknowledged(false);
    indicators_.setReceiveLamp(false);
    replyReceived_ = true;
    handOver_(line);
}
