#pragma once

#include <QString>

#include <functional>

// The acquisition as a data file replay drives it. Each operation refuses what its menu item
// would refuse while disabled.
class ReplayTarget {
public:
    virtual ~ReplayTarget() = default;
    // Transmission off, as Stop Transmission does.
    virtual void stopTransmission() = 0;
    // A running recording paused, as Pause does; nothing while none runs.
    virtual void pauseRecording() = 0;
    // The sample count and the statistics start afresh, and the sample store is emptied. Raises
    // InOutError when the store cannot be emptied.
    virtual void ResetForReplay() = 0;
    // While a file loads, the digital and analog displays are left alone and the rest is shown by
    // showLoadedSamples. Ending the load writes what the store still collects; raises InOutError
    // when that fails (the load has ended all the same).
    virtual void setLoadingFile(bool loading) = 0;
    // What the lines loaded so far leave on screen; between blocks of the file.
    virtual void showLoadedSamples() = 0;
    // One line as read from the file through the processing of a reading; raises InOutError when
    // the samples cannot be stored.
    virtual void replayDataLine(QLatin1String line) = 0;
};

// A data file line split at its blanks, as views into the line: time, function (its
// right-aligning blanks dropped), value, and the rest, blanks included, as the unit. A field ends
// at the next blank; without one it is empty and the rest stays whole.
struct DataLineFields {
    QLatin1String TimeText;
    QLatin1String FunctionCode;
    QLatin1String ValueText;
    QLatin1String UnitText;
};
DataLineFields splitDataLine(QLatin1String line);

// Reads a data file to its end and hands every non-empty line's Latin-1 text to `replay` (valid
// during the call), in order, then calls `blockRead` (when given) after each block of the file. A
// line ends at CR LF, LF or a lone CR; characters past the 255th of a line are dropped; a Ctrl-Z as
// the file's last byte is dropped. Raises InOutError when the file cannot be opened or a read
// fails; anything `replay` or `blockRead` raises ends the reading too.
void readDataFileLines(const QString& path, const std::function<void(QLatin1String)>& replay,
                       const std::function<void()>& blockRead = {});
