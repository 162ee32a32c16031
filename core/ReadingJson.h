#pragma once

#include "core/LinkHealth.h"
#include "core/Measurement.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// {"seq":1,"time":"2026-03-14T12:00:00+01:00","value":0.01234,"unit":"V","function":"DC",
//  "reading":"12.34 mV"}, no line end: the value in base units, null for an overload or a value
// text that is no number. The one shape of a reading for pipes and message brokers.
QByteArray readingJson(qint64 sequence, QDate date, int utcOffsetSeconds, const Measurement& m);
// {"time":"2026-03-14T12:00:00+01:00","status":{"readings":12,"requests_sent":13,...,
//  "silent":false}}, no line end: how the recording and the link are doing.
QByteArray statusJson(QDate date, const QString& timeText, int utcOffsetSeconds, qint64 readings,
                      const LinkHealth& health);
// statusJson with a publisher's own counts: ...,"mqtt":{"queued":0,"sent":12,"dropped":0}}.
QByteArray healthJson(QDate date, const QString& timeText, int utcOffsetSeconds, qint64 readings,
                      const LinkHealth& health, quint64 queued, quint64 sent, quint64 dropped);
// The reading as the windows show it: "12.34 mV", "25.0 °C", "OL V".
QString shownReading(const Measurement& m);
// The reading's value in base units; none for an overload or a text that is no number.
std::optional<double> numericValue(const Measurement& m);

// ISO 8601 with the offset from UTC: "2026-03-14T12:00:00+01:00".
QByteArray isoTime(QDate date, const QString& timeText, int utcOffsetSeconds);
// A JSON string, quotes included.
QByteArray jsonString(const QString& text);
