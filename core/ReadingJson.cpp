/*
 * Builds JSON objects by hand, without line breaks: one for a reading, one for the link's status,
 * and that status extended by queue counters. They share isoTime for the timestamp, which goes in
 * unescaped, so a time text must be plain "hh:mm:ss". The measurement's other texts pass through
 * jsonString. No state is kept between calls.
 */
#include "core/ReadingJson.h"

#include "core/CsvExport.h"
#include "core/Reply.h"

#include <cmath>

namespace {

const QLatin1String Overload("OL");

} // namespace

// The outer trim removes the joining blank when the value or the unit is empty.
QString shownReading(const Measurement& m) {
    return (m.ValueText.trimmed() + QLatin1Char(' ') + CsvRows::shownUnitOf(m.UnitText)).trimmed();
}

// The text decides whether there is a number, since Value is 0 for a text that is none; the result
// is still Value, in base units: "4.7" with a Value of 4700 gives 4700. JSON has no infinity or
// NaN.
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
    // Sign and size are written apart, or the minutes would carry a second minus: -12600 s is 210
    // minutes, "-03:30".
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
        // Where char is signed, the bytes of a multi-byte character would otherwise compare below
        // 0x20 and be escaped singly.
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

QByteArray readingJson(qint64 sequence, QDate date, int utcOffsetSeconds, const Measurement& m) {
    QByteArray out = QByteArrayLiteral("{\"seq\":");
    out += QByteArray::number(sequence);
    out += ",\"time\":\"";
    out += isoTime(date, m.TimeText, utcOffsetSeconds);
    out += "\",\"value\":";
    // Twelve digits hide binary residue: 0.30000000000000004 becomes 0.3.
    if (const std::optional<double> value = numericValue(m))
        out += QByteArray::number(*value, 'g', 12);
    else
        out += "null";
    out += ",\"unit\":";
    out += jsonString(CsvRows::baseUnitOf(m.UnitText));
    out += ",\"function\":";
    out += jsonString(m.FunctionCode);
    out += ",\"reading\":";
    out += jsonString(shownReading(m));
    out += '}';
    return out;
}

QByteArray statusJson(QDate date, const QString& timeText, int utcOffsetSeconds, qint64 readings,
                      const LinkHealth& health) {
    QByteArray out = QByteArrayLiteral("{\"time\":\"");
    out += isoTime(date, timeText, utcOffsetSeconds);
    out += "\",\"status\":{\"readings\":";
    out += QByteArray::number(readings);
    for (const LinkHealth::Figure& figure : health.figures()) {
        out += ",\"";
        out += figure.key;
        out += "\":";
        out += QByteArray::number(figure.value);
    }
    out += ",\"silent\":";
    out += health.silent ? "true" : "false";
    out += "}}";
    return out;
}

QByteArray healthJson(QDate date, const QString& timeText, int utcOffsetSeconds, qint64 readings,
                      const LinkHealth& health, quint64 queued, quint64 sent, quint64 dropped) {
    QByteArray out = statusJson(date, timeText, utcOffsetSeconds, readings, health);
    // statusJson ends in two braces; dropping the outer one makes "mqtt" a sibling of "status",
    // and the final "}}" closes both again.
    out.chop(1); // the closing brace
    out += ",\"mqtt\":{\"queued\":";
    out += QByteArray::number(queued);
    out += ",\"sent\":";
    out += QByteArray::number(sent);
    out += ",\"dropped\":";
    out += QByteArray::number(dropped);
    out += "}}";
    return out;
}
