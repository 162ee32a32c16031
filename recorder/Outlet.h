#pragma once

#include "core/LinkHealth.h"
#include "core/Measurement.h"
#include "core/ReadingPipeline.h"

#include <QDate>

#include <functional>

// One reading the recorder records, as every outlet receives it.
struct RecordedReading {
    qint64 sequence = 0; // from 1
    QDate date;          // the day of its time of day
    int utcOffsetSeconds = 0;
    const Measurement* measurement = nullptr;
    // The pipeline handled its data file line (wrote it, or reported why it could not): false
    // for the reading that started a recording, processed before it began.
    bool pipelineWroteLine = false;
    ReadingOutcome outcome;
};

// What the recorder reports about itself now and then.
struct RecorderStatus {
    QDate date;
    QString timeText; // "hh:mm:ss"
    int utcOffsetSeconds = 0;
    qint64 readings = 0;
    LinkHealth health;
};

// A place the readings go to: standard output, the data file, later a message broker. An outlet
// never holds the others back; one that cannot keep up holds what it must to a bound of its own
// and counts what it drops.
class Outlet {
public:
    virtual ~Outlet() = default;
    // For the user: "standard output", the data file's name.
    virtual QString name() const = 0;
    // Before the first reading.
    virtual void begin() {}
    virtual void take(const RecordedReading& reading) = 0;
    virtual void status(const RecorderStatus& status) { Q_UNUSED(status); }
    // Writes out what it still holds and closes; false when something could not be written (it
    // has said why).
    virtual bool finish() = 0;
    // Lines it had to drop.
    virtual quint64 dropped() const { return 0; }

    // Called when the outlet's reader has gone for good (a closed pipe): the run ends.
    std::function<void()> onGone;
};
