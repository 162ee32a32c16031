#pragma once

#include "core/Measurement.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// {"seq":1,"time":"2026-03-14T12:00:00+01:00","value":0.01234,"unit":"V","function":"DC",
//  "reading":"12.34 mV"}, no line end: the value in base units, null for an overload or a value
// text that is no number. The one shape of a reading for pipes and message brokers.
QByteArray readingJson(qint64 sequence, QDate date, int utcOffsetSeconds, const Measurement& m);
// The reading as the windows show it: "12.34 mV", "25.0 °C", "OL V".
QString shownReading(const Measurement& m);
// The reading's value in base units; none for an overload or a text that is no number.
std::optional<double> numericValue(const Measurement& m);

// ISO 8601 with the offset from UTC: "2026-03-14T12:00:00+01:00".
QByteArray isoTime(QDate date, const QString& timeText, int utcOffsetSeconds);
// A JSON string, quotes included.
QByteArray jsonString(const QString& text);
