#pragma once

#include <QDate>
#include <QString>

class Clock;

// The day and the offset from UTC of the readings' times of day, as they come one after the
// other. Asking the clock or the time zone costs more than the rest of a reading, so both are
// asked only when they may have changed.
class ReadingDates {
public:
    explicit ReadingDates(const Clock& clock) : clock_(clock) {}

    QDate dateOf(const QString& timeText);
    int utcOffsetAt(QDate date, const QString& timeText);

private:
    const Clock& clock_;
    QDate lastDate_;
    QString lastTimeText_;
    qint64 lastDateMs_ = 0;
    QDate offsetDate_;
    int offsetHour_ = -1;
    int offsetSeconds_ = 0;
};
