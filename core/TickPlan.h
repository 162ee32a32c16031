#pragma once

#include <QtGlobal>

class Clock;
class PollingCycle;

// When the polling cycle's timer wakes. The cycle ticks every 50 ms, but between a request and
// its reply, and between a reply and the next request, nearly every tick only waits (or counts
// towards the timeout), and with no port open every tick does nothing. The timer sleeps through
// those; they are handed to the cycle as passed when it wakes, or when bytes arrive before that,
// so that the cycle sends its requests on the same ticks as if it had woken for each.
class TickPlan {
public:
    // An hour: a sample time of days still wakes the timer now and then, within its range.
    static constexpr int MaxSleepingTicks = 72000;

    TickPlan(PollingCycle& cycle, const Clock& clock) : cycle_(cycle), clock_(clock) {}

    // The timer fired: the ticks it slept through go to the cycle; run tick() next. Only those
    // that passed by the clock do: a timer woken early (a test ticking by hand) skips nothing.
    void beforeTick();
    // After tick(): the milliseconds until the timer is to fire next.
    qint64 afterTick();

    // Bytes arrived: the waiting ticks that passed meanwhile go to the cycle; run receive() next.
    void beforeArrival();
    // After receive(): the milliseconds until the timer is to fire, when a reply ended the wait
    // and so changed that; else -1.
    qint64 afterArrival();

    // Before the cycle is changed between ticks (a new sample time, another port): the ticks
    // that passed by now go to the cycle.
    void catchUp();
    // After such a change: the milliseconds until the next tick on the same 50 ms steps, which
    // plans afresh.
    qint64 nextTick();
    // The timer stops (Trans Off): the ticks up to now happened, no later one does.
    void stop();
    // The timer starts again, its first tick a tick from now (Trans On).
    void restart();

private:
    // From the last tick on, as the cycle stands.
    void plan();

    PollingCycle& cycle_;
    const Clock& clock_;
    qint64 lastTickMs_ = 0;
    int sleeping_ = 0;     // ticks the timer sleeps through from lastTickMs_ on
    bool waiting_ = false; // and they are waiting ticks
};
