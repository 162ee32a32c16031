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
    if (!replyReceived_ && waitTicks_ != AckLimitTicks) {
        ++waitTicks_;
        return;
    }
    if (waitTicks_ == AckLimitTicks) {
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
    overlong_ = false;
    link_.write(Request);
}

void PollingCycle::receive() {
    char scratch[RxCapacity] = {};
    const int count = link_.read(scratch, RxCapacity);
    if (count <= 0 || replyReceived_)
        return;

    // The bytes up to the first zero byte. A full buffer still takes the carriage return that
    // ends a reply of exactly RxCapacity characters; anything else there makes the reply too
    // long, it keeps its first characters and stays open until the request times out.
    for (int i = 0; i < count && scratch[i] != 0; ++i) {
        if (rxBuffer_.size() < RxCapacity)
            rxBuffer_.append(scratch[i]);
        else if (scratch[i] == '\r' && rxBuffer_.size() == RxCapacity && !overlong_)
            rxBuffer_.append(scratch[i]);
        else
            overlong_ = true;
    }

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
