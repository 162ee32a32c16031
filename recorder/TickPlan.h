#pragma once

#include <QtGlobal>

class Clock;
class PollingCycle;

// When the recorder's timer wakes. The polling cycle ticks every 50 ms, but between a request
// and its reply, and between a reply and the next request, nearly every tick only waits (or
// counts towards the timeout). The timer sleeps through those; they are handed to the cycle as
// passed when it wakes, or when bytes arrive before that, so that the cycle sends its requests
// on the same ticks as if it had woken for each.
class TickPlan {
public:
    // An hour: a sample time of days still wakes the timer now and then, within its range.
    static constexpr int MaxSleepingTicks = 72000;

    TickPlan(PollingCycle& cycle, const Clock& clock) : cycle_(cycle), clock_(clock) {}

    // The timer fired: the ticks it slept through go to the cycle; run tick() next.
    void beforeTick();
    // After tick(): the milliseconds until the timer is to fire next.
    qint64 afterTick();

    // Bytes arrived: the waiting ticks that passed meanwhile go to the cycle; run receive() next.
    void beforeArrival();
    // After receive(): the milliseconds until the timer is to fire, when a reply ended the wait
    // and so changed that; else -1.
    qint64 afterArrival();

private:
    PollingCycle& cycle_;
    const Clock& clock_;
    qint64 lastTickMs_ = 0;
    int sleeping_ = 0;     // ticks the timer sleeps through from lastTickMs_ on
    bool waiting_ = false; // and they are waiting ticks
};
