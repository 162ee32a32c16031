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
    qint64 monotonicMs() const override { return ms_; }

    void advance(qint64 ms) {
        ms_ += ms;
        time_ = time_.addMSecs(static_cast<int>(ms));
    }
    // Moves the wall clock alone: monotonicMs() stays put, as when a user resets the system time.
    void setTimeOfDay(QTime t) { time_ = t; }

private:
    QTime time_;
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
