#pragma once

#include <QList>
#include <QString>

#include <optional>

// When a recording starts and stops by the readings themselves, and which thresholds a reading
// crosses.
class Triggers {
public:
    enum class Kind { StartAbove, StartBelow, StopAbove, StopBelow };
    struct Threshold {
        Kind kind;
        double limit;
    };
    struct Crossing {
        Kind kind;
        double limit;
        double value;
    };
    struct Verdict {
        bool start = false; // the recording begins with this reading
        bool stop = false;  // the recording ends after this reading
        QList<Crossing> crossings;
    };

    // `startAtTime`: the recording waits for a time of day as well.
    Triggers(QList<Threshold> thresholds, bool startAtTime);

    // Whether anything makes the recording wait.
    bool waitsToStart() const { return waits_; }

    // One reading, its value in base units (none for an overload or a text that is no number).
    // `timeReached`: the start time, if any, has come. `recording`: the readings are being
    // recorded. A threshold is crossed by the first reading past it after one that was not (or
    // after none): each crossing counts once, however long the readings stay past it.
    Verdict judge(std::optional<double> value, bool timeReached, bool recording);

    // "start-above", ...
    static QString name(Kind kind);

private:
    struct Watch {
        Threshold threshold;
        bool past = false;
    };
    static bool isStart(Kind kind) { return kind == Kind::StartAbove || kind == Kind::StartBelow; }

    QList<Watch> watches_;
    bool waits_ = false;
    bool startThresholds_ = false;
};
