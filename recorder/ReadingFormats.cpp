/*
 * Turns readings and statuses into single lines that end in a line feed, in the chosen output
 * format. The CSV rows of one ReadingLines share csv_, which starts with the first reading's date,
 * so the readings of a run have to go through the same object.
 */
#include "recorder/ReadingFormats.h"

#include "core/DataFile.h"
#include "core/SampleRecord.h"

QByteArray textLine(const Measurement& m) {
    QByteArray line = formatDataFileLine(m.TimeText, m.FunctionCode, m.ValueText, m.UnitText);
    line.chop(2); // CR LF
    line += '\n';
    return line;
}

QByteArray jsonLine(const RecordedReading& reading) {
    QByteArray line =
        readingJson(reading.sequence, reading.date, reading.utcOffsetSeconds, *reading.measurement);
    line += '\n';
    return line;
}

QByteArray ReadingLines::header() const {
    // An empty result means the format has no header line.
    if (format_ != OutputFormat::Csv)
        return {};
    QByteArray header = CsvRows::header();
    header.chop(2);
    header += '\n';
    return header;
}

QByteArray ReadingLines::line(const RecordedReading& reading) {
    switch (format_) {
    case OutputFormat::Text:
        return textLine(*reading.measurement);
    case OutputFormat::JsonLines:
        return jsonLine(reading);
    // Leaves the switch because CSV alone needs the state kept between rows.
    case OutputFormat::Csv:
        break;
    }
    if (!csv_)
        csv_.emplace(reading.date);
    QByteArray row;
    // The sequence counts from 1 and the row index from 0, so the first reading passes 0.
    csv_->append(reading.sequence - 1, SampleRecord::fromMeasurement(*reading.measurement), row);
    row.chop(2); // CR LF: a pipe's lines end in a line feed
    row += '\n';
    return row;
}

QByteArray ReadingLines::statusLine(const RecorderStatus& status) const {
    if (format_ != OutputFormat::JsonLines)
        return {};
    QByteArray line = statusJson(status.date, status.timeText, status.utcOffsetSeconds,
                                 status.readings, status.health);
    line += '\n';
    return line;
}
