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
    // While a file loads, the digital and analog displays are left alone and the rest is shown by
    // showLoadedSamples. Ending the load writes what the store still collects; raises InOutError
    // when that fails (the load has ended all the same).
    virtual void setLoadingFile(bool loading) = 0;
    // What the lines loaded so far leave on screen; between blocks of the file.
    virtual void showLoadedSamples() = 0;
    // One line through the processing of a reading; raises InOutError when the sample cannot be
    // stored.
    virtual void replayReading(ReplayLine&& line) = 0;
    // The same for a line as read from the file; the default splits it for replayReading.
    virtual void replayDataLine(QLatin1String line);
};

// Splits a data file line at its blanks: time, function (its right-aligning blanks dropped),
// value, and the rest, blanks included, as the unit.
ReplayLine splitReplayLine(const QString& line);
ReplayLine splitReplayLine(QLatin1String line);

// The same four fields as views into the line.
struct DataLineFields {
    QLatin1String TimeText;
    QLatin1String FunctionCode;
    QLatin1String ValueText;
    QLatin1String UnitText;
};
DataLineFields splitDataLine(QLatin1String line);

// Reads a data file to its end and hands every non-empty line to `replay` (to keep), in order, then
// calls `blockRead` (when given) after each block of the file. A line ends at CR LF, LF or a lone
// CR; characters past the 255th of a line are dropped; a Ctrl-Z as the file's last byte is dropped.
// Raises InOutError when the file cannot be opened or a read fails; anything `replay` or
// `blockRead` raises ends the reading too.
void readDataFile(const QString& path, const std::function<void(ReplayLine&&)>& replay,
                  const std::function<void()>& blockRead = {});
// The same, handing over each line's Latin-1 text, valid during the call.
void readDataFileLines(const QString& path, const std::function<void(QLatin1String)>& replay,
                       const std::function<void()>& blockRead = {});
