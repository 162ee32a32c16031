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

// Reads a data file and hands every non-empty line to `replay`, in order. Lines longer than 255
// characters are cut there. Raises InOutError when the file cannot be opened or read; anything
// `replay` raises ends the reading too.
void readDataFile(const QString& path, const std::function<void(const ReplayLine&)>& replay);
