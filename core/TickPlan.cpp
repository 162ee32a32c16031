#include "core/TickPlan.h"

#include "core/PollingCycle.h"
#include "platform/Clock.h"

void TickPlan::plan() {
    if (!cycle_.linkOpen()) {
        // Nothing reaches the cycle then; opening a port wakes the timer (nextTick).
        waiting_ = false;
        sleeping_ = MaxSleepingTicks;
        return;
    }
    waiting_ = !cycle_.replyReceived();
    sleeping_ = qMin(MaxSleepingTicks, waiting_ ? cycle_.waitingTicks() : cycle_.idleTicks());
}

void TickPlan::beforeTick() {
    // Due sleeping_ + 1 ticks after the last one; a timer is seldom to the millisecond.
    const qint64 passed =
        (clock_.monotonicMs() - lastTickMs_ + PollingCycle::TickMs / 2) / PollingCycle::TickMs - 1;
    cycle_.skipTicks(int(qBound(qint64(0), passed, qint64(sleeping_))));
    sleeping_ = 0;
}

qint64 TickPlan::afterTick() {
    lastTickMs_ = clock_.monotonicMs();
    plan();
    return qint64(PollingCycle::TickMs) * (sleeping_ + 1);
}

void TickPlan::catchUp() {
    if (sleeping_ == 0)
        return;
    const qint64 passed = (clock_.monotonicMs() - lastTickMs_) / PollingCycle::TickMs;
    const int ticks = int(qBound(qint64(0), passed, qint64(sleeping_)));
    cycle_.skipTicks(ticks);
    lastTickMs_ += ticks * qint64(PollingCycle::TickMs);
    sleeping_ -= ticks;
}

void TickPlan::beforeArrival() {
    if (waiting_)
        catchUp();
}

qint64 TickPlan::afterArrival() {
    if (!waiting_ || !cycle_.replyReceived())
        return -1;
    // From the tick after the reply on, the cycle waits only for the next request to be due.
    plan();
    const qint64 due = lastTickMs_ + qint64(PollingCycle::TickMs) * (sleeping_ + 1);
    return qMax<qint64>(0, due - clock_.monotonicMs());
}

qint64 TickPlan::nextTick() {
    catchUp();
    sleeping_ = 0;
    waiting_ = false;
    return qMax<qint64>(0, lastTickMs_ + PollingCycle::TickMs - clock_.monotonicMs());
}

void TickPlan::stop() {
    catchUp();
    sleeping_ = 0;
    waiting_ = false;
}

void TickPlan::restart() {
    lastTickMs_ = clock_.monotonicMs();
    sleeping_ = 0;
    waiting_ = false;
}
