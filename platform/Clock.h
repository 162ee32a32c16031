#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QTime>

#include <atomic>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QTime timeOfDay() const = 0;
    virtual QDate today() const = 0;
    // Milliseconds on a clock that never jumps (no midnight wrap, no adjustment of the time of
    // day).
    virtual qint64 monotonicMs() const = 0;
};

class SystemClock : public Clock {
public:
    SystemClock() { started_.start(); }
    // The time of day is read for every reading. QTime::currentTime looks the time zone up afresh
    // from the system each time (on Unix a stat of /etc/localtime, and a conversion there and
    // back); this one looks it up again once a minute, so that a change of the zone still shows
    // within a minute.
    QTime timeOfDay() const override;
    QDate today() const override { return QDate::currentDate(); }
    qint64 monotonicMs() const override { return started_.elapsed(); }

private:
    QElapsedTimer started_;
    mutable std::atomic<qint64> zoneReadMs_{-1}; // the clock may be read from any thread
};
