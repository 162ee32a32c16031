#pragma once

#include <QString>

#include <functional>

// The four texts of one data file line, as a reply would have given them.
struct ReplayLine {
    QString TimeText;
    QString FunctionCode;
    QString ValueText;
    QString UnitText;
};

// The acquisition as a data file replay drives it. Each operation refuses what its menu item
// would refuse while disabled.
class ReplayTarget {
public:
    virtual ~ReplayTarget() = default;
    // Transmission off, as Stop Transmission does.
    virtual void stopTransmission() = 0;
    // A running recording paused, as Pause does; nothing while none runs.
    virtual void pauseRecording() = 0;
    // The sample count and the statistics start afresh.
    virtual void ResetForReplay() = 0;
    // While a file loads, the digital and analog displays are left alone.
    virtual void setLoadingFile(bool loading) = 0;
    // One line through the processing of a reading; raises InOutError when the sample cannot be
    // stored.
    virtual void replayReading(const ReplayLine& line) = 0;
};

// Splits a data file line at its blanks: time, function (its right-aligning blanks dropped),
// value, and the rest, blanks included, as the unit.
ReplayLine splitReplayLine(const QString& line);

// Reads a data file and hands every non-empty line to `replay`, in order. Lines longer than 255
// characters are cut there. Raises InOutError when the file cannot be opened or read; anything
// `replay` raises ends the reading too.
void readDataFile(const QString& path, const std::function<void(const ReplayLine&)>& replay);
