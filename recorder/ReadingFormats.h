#pragma once

#include "core/CsvExport.h"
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
// {"seq":1,"time":"2026-03-14T12:00:00+01:00","value":0.01234,"unit":"V","function":"DC",
//  "reading":"12.34 mV"}: the value in base units, null for an overload or a value text that is
// no number.
QByteArray jsonLine(const RecordedReading& reading);
// The reading as the windows show it: "12.34 mV", "25.0 °C", "OL V".
QString shownReading(const Measurement& m);
// The reading's value in base units; none for an overload or a text that is no number.
std::optional<double> numericValue(const Measurement& m);

// ISO 8601 with the offset from UTC: "2026-03-14T12:00:00+01:00".
QByteArray isoTime(QDate date, const QString& timeText, int utcOffsetSeconds);
// A JSON string, quotes included.
QByteArray jsonString(const QString& text);
