/*
 * Works out how long the recorder's timer may sleep and credits the slept ticks to the polling
 * cycle, each exactly once, either when the timer fires or when bytes arrive.
 */
#include "recorder/TickPlan.h"

#include "core/PollingCycle.h"
#include "platform/Clock.h"

void TickPlan::beforeTick() {
    cycle_.skipTicks(sleeping_);
    sleeping_ = 0;
}

qint64 TickPlan::afterTick() {
    lastTickMs_ = clock_.monotonicMs();
    waiting_ = !cycle_.replyReceived();
    sleeping_ = qMin(MaxSleepingTicks, waiting_ ? cycle_.waitingTicks() : cycle_.idleTicks());
    return qint64(PollingCycle::TickMs) * (sleeping_ + 1);
}

void TickPlan::beforeArrival() {
    if (!waiting_ || sleeping_ == 0)
        return;
    const qint64 passed = (clock_.monotonicMs() - lastTickMs_) / PollingCycle::TickMs;
    const int ticks = int(qBound(qint64(0), passed, qint64(sleeping_)));
    cycle_.skipTicks(ticks);
    // Moves on by whole ticks so the remainder is kept: with 9 ticks asleep and 230 ms passed, 4
    // are handed over, the base moves 200 ms and 5 stay.
    lastTickMs_ += ticks * qint64(PollingCycle::TickMs);
    sleeping_ -= ticks;
}

qint64 TickPlan::afterArrival() {
    if (!waiting_ || !cycle_.replyReceived())
        return -1;
    // From the tick after the reply on, the cycle waits only for the next request to be due.
    waiting_ = false;
    sleeping_ = qMin(MaxSleepingTicks, cycle_.idleTicks());
    const qint64 due = lastTickMs_ + qint64(PollingCycle::TickMs) * (sleeping_ + 1);
    return qMax<qint64>(0, due - clock_.monotonicMs());
}
