#pragma once

#include "core/CsvExport.h"
#include "core/ReadingJson.h"
#include "recorder/Outlet.h"
#include "recorder/RecordOptions.h"

#include <QByteArray>

#include <optional>

// The lines of standard output, one a reading, each ending in a line feed.
class ReadingLines {
public:
    explicit ReadingLines(OutputFormat format) : format_(format) {}

    // What comes before the first reading: the CSV header; nothing for the others.
    QByteArray header() const;
    QByteArray line(const RecordedReading& reading);
    // A status line for JSON lines; nothing for the others.
    QByteArray statusLine(const RecorderStatus& status) const;

private:
    OutputFormat format_;
    std::optional<CsvRows> csv_; // dated by the first reading
};

// The data file's line of the reading, with a line feed for its end.
QByteArray textLine(const Measurement& m);
// The reading's JSON (readingJson) with a line feed for its end.
QByteArray jsonLine(const RecordedReading& reading);
