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

// Splits a data file line at its blanks: time, function (its right-aligning blanks dropped),
// value, and the rest, blanks included, as the unit.
ReplayLine splitReplayLine(const QString& line);
ReplayLine splitReplayLine(QLatin1String line);

// Reads a data file to its end and hands every non-empty line to `replay` (to keep), in order, then
// calls `blockRead` (when given) after each block of the file. A line ends at CR LF, LF or a lone
// CR; characters past the 255th of a line are dropped; a Ctrl-Z as the file's last byte is dropped.
// Raises InOutError when the file cannot be opened or a read fails; anything `replay` or
// `blockRead` raises ends the reading too.
void readDataFile(const QString& path, const std::function<void(ReplayLine&&)>& replay,
                  const std::function<void()>& blockRead = {});
