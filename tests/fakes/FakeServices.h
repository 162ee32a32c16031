/*
 * Stands in for the clock, beeper and help engine with plain in-memory state: the clock gives back
 * what was last set or advanced to, and the other two record their calls for a test to read.
 */
#pragma once

#include "platform/Beeper.h"
#include "platform/Clock.h"
#include "platform/HelpEngine.h"

#include <QStringList>

// A clock that moves only when the test says so.
class FakeClock : public Clock {
public:
    explicit FakeClock(QTime start = QTime(12, 0, 0)) : time_(start) {}
    QTime timeOfDay() const override { return time_; }
    QDate today() const override { return date_; }
    qint64 monotonicMs() const override { return ms_; }

    // Past midnight the date moves on a day.
    void advance(qint64 ms) {
        ms_ += ms;
        constexpr qint64 Day = 86400000;
        const qint64 total = time_.msecsSinceStartOfDay() + ms;
        // Rounds the day count down, so a negative step works too: a total of -1 ms gives -1 day,
        // and 86400000 gives +1. It needs the old time_, so it comes before the next line wraps
        // that within the day.
        date_ = date_.addDays(total >= 0 ? total / Day : -((Day - 1 - total) / Day));
        time_ = time_.addMSecs(static_cast<int>(ms));
    }
    void setTimeOfDay(QTime t) { time_ = t; }
    void setToday(QDate d) { date_ = d; }

private:
    QTime time_;
    QDate date_{2026, 3, 14};
    qint64 ms_ = 1000000;
};

class FakeBeeper : public Beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

class FakeHelp : public HelpEngine {
public:
    void showContents(const QString& helpFile) override { calls << "contents " + helpFile; }
    void quit(const QString& helpFile) override { calls << "quit " + helpFile; }
    QStringList calls;
};
