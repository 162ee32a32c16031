#include "recorder/ReadingFormats.h"

#include "core/DataFile.h"
#include "core/Reply.h"
#include "core/SampleRecord.h"

#include <cmath>

namespace {

const QLatin1String Overload("OL");

void appendNumber(QByteArray& out, double value) {
    out += QByteArray::number(value, 'g', 12);
}

} // namespace

QByteArray textLine(const Measurement& m) {
    QByteArray line = formatDataFileLine(m.TimeText, m.FunctionCode, m.ValueText, m.UnitText);
    line.chop(2); // CR LF
    line += '\n';
    return line;
}

QString shownReading(const Measurement& m) {
    return (m.ValueText.trimmed() + QLatin1Char(' ') + CsvRows::shownUnitOf(m.UnitText)).trimmed();
}

std::optional<double> numericValue(const Measurement& m) {
    double parsed = 0;
    if (m.ValueText == Overload || !parseReal(m.ValueText, parsed) || !std::isfinite(m.Value))
        return std::nullopt;
    return m.Value;
}

QByteArray isoTime(QDate date, const QString& timeText, int utcOffsetSeconds) {
    QByteArray out = date.toString(Qt::ISODate).toLatin1();
    out += 'T';
    out += timeText.toLatin1();
    const int minutes = std::abs(utcOffsetSeconds) / 60;
    out += utcOffsetSeconds < 0 ? '-' : '+';
    out += QByteArray::number(minutes / 60).rightJustified(2, '0');
    out += ':';
    out += QByteArray::number(minutes % 60).rightJustified(2, '0');
    return out;
}

QByteArray jsonString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c; // UTF-8 as it is
        }
    }
    out += '"';
    return out;
}

QByteArray jsonLine(const RecordedReading& reading) {
    const Measurement& m = *reading.measurement;
    QByteArray out = QByteArrayLiteral("{\"seq\":");
    out += QByteArray::number(reading.sequence);
    out += ",\"time\":\"";
    out += isoTime(reading.date, m.TimeText, reading.utcOffsetSeconds);
    out += "\",\"value\":";
    if (const std::optional<double> value = numericValue(m))
        appendNumber(out, *value);
    else
        out += "null";
    out += ",\"unit\":";
    out += jsonString(CsvRows::baseUnitOf(m.UnitText));
    out += ",\"function\":";
    out += jsonString(m.FunctionCode);
    out += ",\"reading\":";
    out += jsonString(shownReading(m));
    out += "}\n";
    return out;
}

QByteArray ReadingLines::header() const {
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
    case OutputFormat::Csv:
        break;
    }
    if (!csv_)
        csv_.emplace(reading.date);
    QByteArray row;
    csv_->append(reading.sequence - 1, SampleRecord::fromMeasurement(*reading.measurement), row);
    row.chop(2); // CR LF: a pipe's lines end in a line feed
    row += '\n';
    return row;
}

QByteArray ReadingLines::statusLine(const RecorderStatus& status) const {
    if (format_ != OutputFormat::JsonLines)
        return {};
    QByteArray out = QByteArrayLiteral("{\"time\":\"");
    out += isoTime(status.date, status.timeText, status.utcOffsetSeconds);
    out += "\",\"status\":{\"readings\":";
    out += QByteArray::number(status.readings);
    for (const LinkHealth::Figure& figure : status.health.figures()) {
        out += ",\"";
        out += figure.key;
        out += "\":";
        out += QByteArray::number(figure.value);
    }
    out += ",\"silent\":";
    out += status.health.silent ? "true" : "false";
    out += "}}\n";
    return out;
}
